#pragma once

#include <QString>
#include <QtGlobal>

class QWidget;

#include "store/oplog.h"

namespace huji {

// What the person registration form's next load sets it up for. The household screen and the
// verification screen ask; the form answers and records how far it has got.
enum class PersonFormRequest : qint16 {
    Head = 0,              // the design state: the head of a new household, then its further members
    AddToExisting = 1,     // a person added to an existing household
    MoveIn = 2,            // a person moved into an existing household
    AddingToExisting = 3,  // the form is adding a person to an existing household
};

// Program-wide values shared by the screens.
struct Session {
    QString CurrentUser;
    QString NewHouseholdPrefix;
    QString NewHouseholdSerial;
    QString TargetHouseholdPrefix;
    QString TargetHouseholdSerial;
    // Whether the target household had moved out when it was found: it may then still receive persons,
    // while one that moves out afterwards may not.
    bool TargetHouseholdMovedOut = false;
    PersonFormRequest PersonFormMode = PersonFormRequest::Head;

    // The administrator rights belong to "admin" exactly, letter case included.
    bool isAdministrator() const { return CurrentUser == QLatin1String("admin"); }
};

Session& session();

// Who the operator log names for work done now at this workstation: CurrentUser, or before a login
// the user name as typed.
store::oplog::Actor currentActor();
store::oplog::Actor actorNamed(const QString& user);

// Writes the operator log's row for work outside the register, once it is done (a print, a copy, an
// exit) or refused (a login). The work cannot be undone, so a row the log cannot take is reported to
// the operator ("警告") and the result is false.
bool logOutsideWork(QWidget* parent, const store::oplog::Entry& entry,
                    const store::oplog::Actor& actor = currentActor());

}  // namespace huji
