#pragma once

// One language's texts: positions 0 (the language's own name) to 86, at ids base + position.
struct TCatalogueBlock {
    int Base;
    const char16_t* Texts[87];
};

extern const TCatalogueBlock CatalogueBlocks[4];
