// The main window's own texts, one row for each block of the string catalogue, in block order.

#include "localization/StringCatalogue.h"

const char16_t* const WindowTextBlocks[4][WindowTextsCount] = {
    {
        u"%s item(s) with unsaved changes",
        u"Discard the unsaved changes of %s item(s)?",
    },
    {
        u"%s élément(s) avec des modifications non enregistrées",
        u"Abandonner les modifications non enregistrées de %s élément(s) ?",
    },
    {
        u"%s item(s) com alterações por guardar",
        u"Deitar fora as alterações por guardar de %s item(s)?",
    },
    {
        u"%s elemento(s) con cambios sin guardar",
        u"¿Descartar los cambios sin guardar de %s elemento(s)?",
    },
};
