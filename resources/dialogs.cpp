#include "resources/dialogs.h"

#include <map>

namespace {
const std::map<uint32_t, gdialogTemplate>& templates()
{
    static const std::map<uint32_t, gdialogTemplate> table = {
        {292,
         {292,
          "Graphique de fonction de calibrage",
          250,
          207,
          {
              {gcontrolKind::custom, 1292, "Plot", 7, 7, 236, 174, ctlTabStop, "MORVIK_Plot"},
              {gcontrolKind::defaultPushButton, 1, "OK", 107, 186, 35, 14, ctlTabStop},
          }}},
    };
    return table;
}
}

const gdialogTemplate* findDialogTemplate(uint32_t id)
{
    auto it = templates().find(id);
    return it == templates().end() ? nullptr : &it->second;
}
