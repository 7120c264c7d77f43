#pragma once

#include <QString>
#include <QtGlobal>

namespace huji {

// Program-wide values shared by the screens.
struct Session {
    QString CurrentUser;
    QString NewHouseholdPrefix;
    QString NewHouseholdSerial;
    QString TargetHouseholdPrefix;
    QString TargetHouseholdSerial;
    qint16 PersonFormMode = 0;

    // The administrator rights belong to "admin" exactly, letter case included.
    bool isAdministrator() const { return CurrentUser == QLatin1String("admin"); }
};

Session& session();

}  // namespace huji
