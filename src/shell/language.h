#pragma once

namespace huji {

// Every text the operator sees is Chinese, Qt's own dialogs (file, printer) included, whatever the
// machine's locale says.
void installChineseTranslations();

}  // namespace huji
