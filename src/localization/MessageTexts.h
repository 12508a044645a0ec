#pragma once

#include <QTranslator>

// The program's messages (errors of the data layer, the picture checks...) in the string
// catalogue's languages: each row is the English text the code writes, then the French,
// Portuguese and Spanish ones.
struct TMessageRow {
    const char16_t* English;
    const char16_t* French;
    const char16_t* Portuguese;
    const char16_t* Spanish;
};
extern const TMessageRow MessageRows[];
extern const int MessageRowCount;

// Gives Qt's translation calls of the program's own texts in one language (0 French,
// 1 Portuguese, 2 Spanish); English is the texts as written.
class TMessageTranslator : public QTranslator {
public:
    explicit TMessageTranslator(int language) : FLanguage(language) {}
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* disambiguation,
                      int n) const override;

private:
    int FLanguage;
};
