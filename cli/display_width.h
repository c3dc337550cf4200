// How many terminal columns a text takes: CJK characters two, combining
// marks none, as the terminal draws them, whatever the locale's encoding.
#pragma once

#include <QString>

namespace cli {

// Columns of `text` on a terminal; a character the terminal cannot draw
// (a control character) counts one, as it would be shown in its place.
int displayColumns(const QString& text);

}  // namespace cli
