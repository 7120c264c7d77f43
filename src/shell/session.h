#pragma once

#include <QString>
#include <QtGlobal>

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
    PersonFormRequest PersonFormMode = PersonFormRequest::Head;

    // The administrator rights belong to "admin" exactly, letter case included.
    bool isAdministrator() const { return CurrentUser == QLatin1String("admin"); }
};

Session& session();

}  // namespace huji
