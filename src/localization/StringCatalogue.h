#pragma once

// One language's texts: positions 0 (the language's own name) to 86, at ids base + position.
constexpr int CatalogueBlockSize = 87;
struct TCatalogueBlock {
    int Base;
    const char16_t* Texts[CatalogueBlockSize];
};

// The block of the design language, Portuguese: the texts the windows are made with.
constexpr int DesignLanguageBase = 3000;

extern const TCatalogueBlock CatalogueBlocks[4];

// The item tree's own texts in each language, at positions 100 to 106 of the language's
// block: the question and information captions, the missing parent, the move question and
// the three refused moves.
constexpr int TreeTextsFirst = 100;
constexpr int TreeTextsCount = 7;
extern const char16_t* const TreeTextBlocks[4][TreeTextsCount];

// The main window's own texts, at positions 110 on of each block (see TWinText).
constexpr int WindowTextsFirst = 110;
constexpr int WindowTextsCount = 75;
extern const char16_t* const WindowTextBlocks[4][WindowTextsCount];
