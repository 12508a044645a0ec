#pragma once

// Keeps the buffers a photo passes through (its stored bytes, their copy, the decoder's lines)
// in the heap after they are freed, instead of handing them back to the system each time: on
// this platform each new page of a fresh mapping costs a fault, and a 4 MB photo read twice on
// every change of item spent most of its time there. Buffers over 32 MB are still mapped apart
// and given back, and free memory beyond 64 MB at the heap's top is returned.
void KeepPictureBuffersInHeap();
