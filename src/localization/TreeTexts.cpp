// The item tree's texts, one row for each block of the string catalogue, in block order.

#include "localization/StringCatalogue.h"

// Supplies the item tree's wording as constants that LoadText picks by row and column. The row is
// the index of the matching block in CatalogueBlocks, so both tables must keep the same order; the
// column is the position less 100. Id 3103 matches base 3000, so it reads row 2, column 3: the
// Portuguese move question. A column has the same number of %s in all four rows, and from column 3
// on the moved item comes before its target. Neighbouring literals with no comma between them form
// one text, so a lost comma shifts the later entries. LoadText keeps only 255 characters.
const char16_t* const TreeTextBlocks[4][TreeTextsCount] = {
    {
        u"Question",
        u"Information",
        u"Cannot find the parent item (%s=%s). The structure of the catalogue is damaged.",
        u"Move item \"%s\" into item \"%s\"?",
        u"\"%s\" cannot be moved into \"%s\": an item cannot become a dependent of its own "
        u"dependents.",
        u"\"%s\" cannot be moved into \"%s\": that item cannot take dependents (%s).",
        u"\"%s\" cannot be moved into \"%s\": it or its dependents would lie deeper than level %s.",
    },
    {
        u"Question",
        u"Information",
        u"Impossible de trouver l'élément parent (%s=%s). La structure du catalogue est "
        u"endommagée.",
        u"Déplacer l'élément « %s » dans l'élément « %s » ?",
        u"« %s » ne peut pas être déplacé dans « %s » : un élément ne peut pas devenir dépendant "
        u"de ses "
        u"propres dépendants.",
        u"« %s » ne peut pas être déplacé dans « %s » : cet élément ne peut pas recevoir de "
        u"dépendants (%s).",
        u"« %s » ne peut pas être déplacé dans « %s » : lui ou ses dépendants se trouveraient "
        u"au-delà du "
        u"niveau %s.",
    },
    {
        u"Pergunta",
        u"Informação",
        u"Não é possível encontrar o item pai (%s=%s). A estrutura do catálogo está danificada.",
        u"Mover o item \"%s\" para o item \"%s\"?",
        u"\"%s\" não pode ser movido para \"%s\": um item não pode tornar-se dependente dos seus "
        u"próprios "
        u"dependentes.",
        u"\"%s\" não pode ser movido para \"%s\": esse item não pode ter dependentes (%s).",
        u"\"%s\" não pode ser movido para \"%s\": ele ou os seus dependentes ficariam abaixo do "
        u"nível %s.",
    },
    {
        u"Pregunta",
        u"Información",
        u"No se encuentra el elemento padre (%s=%s). La estructura del catálogo está dañada.",
        u"¿Mover el elemento «%s» al elemento «%s»?",
        u"«%s» no se puede mover a «%s»: un elemento no puede convertirse en dependiente de sus "
        u"propios "
        u"dependientes.",
        u"«%s» no se puede mover a «%s»: ese elemento no puede tener dependientes (%s).",
        u"«%s» no se puede mover a «%s»: él o sus dependientes quedarían por debajo del nivel %s.",
    },
};
