/*
 * Looks up a text of Qt's own dialogs in a small fixed table, by its context and its English
 * source, and gives the European Portuguese for it. A text not in the table gets a null string,
 * which makes Qt ask the translator installed before this one. The table is constant and the
 * lookup keeps no state between calls.
 */
#include "localization/EuropeanPortuguese.h"

#include <cstring>

namespace {

// The pointers are to string literals, which last as long as the program, so nothing here is
// freed. The first two are compared byte by byte; the third is UTF-16, ready for QString.
struct TText {
    const char* Context;
    const char* Source;
    const char16_t* Text;
};

// A source must equal Qt's own text to the letter, with its '&', line breaks and capitals: "All
// Files (*)" and "All files (*)" are two rows for that reason, and "My Computer" is there once for
// each context that shows it. A row that no longer matches does no harm but is never found. The
// Portuguese keeps the %1 of its source, which is filled in after translation, and its '&' marks
// the key letter of the Portuguese word.
constexpr TText Texts[] = {
    {"QFileDialog", "%1\nDirectory not found.\nPlease verify the correct directory name was given.",
     u"%1\nPasta não encontrada.\nVerifique se o nome da pasta está correto."},
    {"QFileDialog", "%1\nFile not found.\nPlease verify the correct file name was given.",
     u"%1\nFicheiro não encontrado.\nVerifique se o nome do ficheiro está correto."},
    {"QFileDialog", "%1 File", u"Ficheiro %1"},
    {"QFileDialog", "%1 already exists.\nDo you want to replace it?",
     u"%1 já existe.\nQuer substituí-lo?"},
    {"QFileDialog", "&Delete", u"&Eliminar"},
    {"QFileDialog", "&New Folder", u"&Pasta nova"},
    {"QFileDialog", "&Rename", u"&Mudar o nome"},
    {"QFileDialog", "&Save", u"&Guardar"},
    {"QFileDialog", "'%1' is write protected.\nDo you want to delete it anyway?",
     u"'%1' está protegido contra a escrita.\nQuer eliminá-lo mesmo assim?"},
    {"QFileDialog", "Alias", u"Nome alternativo"},
    {"QFileDialog", "All Files (*)", u"Todos os ficheiros (*)"},
    {"QFileDialog", "All files (*)", u"Todos os ficheiros (*)"},
    {"QFileDialog", "Alt+Up", u"Alt+Cima"},
    {"QFileDialog", "Are you sure you want to delete '%1'?",
     u"Tem a certeza de que quer eliminar '%1'?"},
    {"QFileDialog", "Change to detail view mode", u"Mudar para a vista de detalhes"},
    {"QFileDialog", "Change to list view mode", u"Mudar para a vista de lista"},
    {"QFileDialog", "Could not delete directory.", u"Não foi possível eliminar a pasta."},
    {"QFileDialog", "Create New Folder", u"Criar uma pasta nova"},
    {"QFileDialog", "Create a New Folder", u"Cria uma pasta nova"},
    {"QFileDialog", "Delete", u"Eliminar"},
    {"QFileDialog", "Detail View", u"Vista de detalhes"},
    {"QFileDialog", "File", u"Ficheiro"},
    {"QFileDialog", "File &name:", u"&Nome do ficheiro:"},
    {"QFileDialog", "File Folder", u"Pasta de ficheiros"},
    {"QFileDialog", "Files", u"Ficheiros"},
    {"QFileDialog", "Files of type:", u"Ficheiros do tipo:"},
    {"QFileDialog", "Find Directory", u"Procurar a pasta"},
    {"QFileDialog", "List View", u"Vista de lista"},
    {"QFileDialog", "My Computer", u"O meu computador"},
    {"QFileDialog", "New Folder", u"Pasta nova"},
    {"QFileDialog", "Save As", u"Guardar como"},
    {"QFileDialog", "Show &hidden files", u"Mostrar os ficheiros &ocultos"},
    {"QFileSystemModel", "Invalid filename", u"Nome de ficheiro inválido"},
    {"QFileSystemModel", "My Computer", u"O meu computador"},
    {"QPlatformTheme", "Abort", u"Abortar"},
    {"QPlatformTheme", "N&o to All", u"Nã&o a todos"},
    {"QPlatformTheme", "Reset", u"Repor"},
    {"QPlatformTheme", "Restore Defaults", u"Repor as predefinições"},
    {"QPlatformTheme", "Save", u"Guardar"},
    {"QPlatformTheme", "Save All", u"Guardar tudo"},
    {"QPlatformTheme", "Yes to &All", u"Sim a &todos"},
};

}  // namespace

// The disambiguation and the number are not looked at, so a source has one translation in its
// context, whatever else the caller passes.
QString TEuropeanPortuguese::translate(const char* context, const char* sourceText,
                                       const char* /*disambiguation*/, int /*n*/) const {
    // strcmp must not be given a null pointer.
    if (!context || !sourceText) return {};
    // Read from the top, the first row that matches both wins. The table is short enough for this
    // to need no index.
    for (const TText& t : Texts)
        if (std::strcmp(t.Context, context) == 0 && std::strcmp(t.Source, sourceText) == 0)
            return QString::fromUtf16(t.Text);
    // Null, not the source text: returning the source would stop Qt here, and the translation
    // installed earlier would never be asked.
    return {};
}
