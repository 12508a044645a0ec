// The main window's own texts, one row for each block of the string catalogue, in block order.

#include "localization/StringCatalogue.h"

// Holds the texts in English, French, Portuguese and Spanish as a table addressed first by block
// and then by position. The position alone gives a text its meaning, so a text added, removed or
// moved in one block needs the same change in the other three. Long texts are adjacent literals
// that the language joins into one entry: a stray comma would split one and push the later texts
// along, and a missing comma would merge two. A row with too few texts still builds, with null
// pointers at its end. The %s marks keep one order in all four languages, as in count, then file
// name.
const char16_t* const WindowTextBlocks[4][WindowTextsCount] = {
    {
        u"%s item(s) with unsaved changes",
        u"Discard the unsaved changes of %s item(s)?",
        u"The catalogue's item tree has %s problem(s): some items may be missing from the tree "
        u"or stand in the wrong place. Repair it now? A copy of the file as it is now is kept "
        u"beside it.",
        u"The tree was repaired: %s item(s) changed. The file as it was is kept as %s.",
        u"Search in",
        u"Names that begin with the text",
        u"Names that contain the text",
        u"Names and descriptions",
        u"Find next",
        u"Find previous",
        u"Nothing matches \"%s\"",
        u"Match %s of %s",
        u"Catalogue items",
    },
    {
        u"%s élément(s) avec des modifications non enregistrées",
        u"Abandonner les modifications non enregistrées de %s élément(s) ?",
        u"L'arborescence du catalogue présente %s problème(s) : des éléments peuvent manquer "
        u"dans l'arborescence ou être mal placés. La réparer maintenant ? Une copie du fichier "
        u"tel qu'il est est conservée à côté.",
        u"L'arborescence a été réparée : %s élément(s) modifié(s). Le fichier d'origine est "
        u"conservé sous %s.",
        u"Rechercher dans",
        u"Noms qui commencent par le texte",
        u"Noms qui contiennent le texte",
        u"Noms et descriptions",
        u"Rechercher le suivant",
        u"Rechercher le précédent",
        u"Aucun élément ne correspond à « %s »",
        u"Résultat %s sur %s",
        u"Éléments du catalogue",
    },
    {
        u"%s item(s) com alterações por guardar",
        u"Deitar fora as alterações por guardar de %s item(s)?",
        u"A árvore de itens do catálogo tem %s problema(s): alguns itens podem faltar na árvore "
        u"ou estar no lugar errado. Repará-la agora? É guardada ao lado uma cópia do ficheiro "
        u"tal como está.",
        u"A árvore foi reparada: %s item(s) alterado(s). O ficheiro como estava ficou em %s.",
        u"Procurar em",
        u"Nomes que começam pelo texto",
        u"Nomes que contêm o texto",
        u"Nomes e descrições",
        u"Procurar seguinte",
        u"Procurar anterior",
        u"Nenhum item corresponde a \"%s\"",
        u"Resultado %s de %s",
        u"Itens do catálogo",
    },
    {
        u"%s elemento(s) con cambios sin guardar",
        u"¿Descartar los cambios sin guardar de %s elemento(s)?",
        u"El árbol de elementos del catálogo tiene %s problema(s): puede que falten elementos en "
        u"el árbol o que estén en un lugar equivocado. ¿Repararlo ahora? Se guarda al lado una "
        u"copia del archivo tal como está.",
        u"El árbol se reparó: %s elemento(s) modificado(s). El archivo tal como estaba se "
        u"conserva como %s.",
        u"Buscar en",
        u"Nombres que empiezan por el texto",
        u"Nombres que contienen el texto",
        u"Nombres y descripciones",
        u"Buscar siguiente",
        u"Buscar anterior",
        u"Ningún elemento coincide con «%s»",
        u"Resultado %s de %s",
        u"Elementos del catálogo",
    },
};
