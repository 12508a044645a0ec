#pragma once

class QPrintDialog;
class QPrinter;

// The print dialog, answered by its user; or, while dialogs are scripted, by the next file answer,
// a PDF printed to (none: cancelled). False when cancelled.
bool ChoosePrinter(QPrintDialog& dialog, QPrinter& printer);
