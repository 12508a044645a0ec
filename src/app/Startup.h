#pragma once

// The program's start and end. StartPelidor does everything up to the message loop and says
// whether the loop should run; StopPelidor frees what it made. RunPelidor is the whole program.
bool StartPelidor();
void StopPelidor();
int RunPelidor();

// The box shown when the catalogue is missing (also written to standard error).
void ShowMissingDatabaseBox();
