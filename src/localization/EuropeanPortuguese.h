#pragma once

#include <QTranslator>

// Qt's own dialogs in the program's Portuguese: Debian ships Qt's Portuguese only as Brazilian
// ("Salvar", "Nome do arquivo"), so the texts the file dialog and the standard buttons show
// that differ in European Portuguese are given here; the rest comes from Qt's translation,
// which this one is installed after (and so asked before).
class TEuropeanPortuguese : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override;
    bool isEmpty() const override { return false; }
};
