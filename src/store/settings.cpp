#include "store/settings.h"

#include <QSettings>

#include "store/errors.h"
#include "store/paths.h"

namespace huji::store {

namespace {
const QString kKey = QStringLiteral("InitialAdminPassword/hash");
const QString kIdNumberCheckKey = QStringLiteral("IdNumberCheck/enabled");
}  // namespace

std::optional<QString> initialAdminPasswordHash() {
    QSettings settings(settingsPath(), QSettings::IniFormat);
    const QString hash = settings.value(kKey).toString();
    if (hash.isEmpty()) {
        return std::nullopt;
    }
    return hash;
}

void setInitialAdminPasswordHash(const QString& hash) {
    QSettings settings(settingsPath(), QSettings::IniFormat);
    settings.setValue(kKey, hash);
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        throw StoreError(QStringLiteral("无法保存设置文件：%1").arg(settingsPath()));
    }
}

bool idNumberCheckEnabled() {
    QSettings settings(settingsPath(), QSettings::IniFormat);
    return settings.value(kIdNumberCheckKey, true).toBool();
}

}  // namespace huji::store
