/*
 * Opens the record screen of a household or a person in place of the screen that asked for it, and
 * dresses the heading of the verification screens. Both lookups read the register first and build
 * the record screen only once a row was found, so the asking screen stays when the read fails or
 * finds nothing.
 */
#include "query/screenwork.h"

#include <QLabel>
#include <QWidget>

#include <optional>

#include "query/frmhomexg.h"
#include "query/frmpeoplexg.h"
#include "rules/lookups.h"
#include "shell/fonts.h"
#include "shell/guard.h"
#include "shell/pictures.h"
#include "shell/screens.h"
#include "store/connection.h"
#include "store/households.h"
#include "store/movedout.h"

namespace huji::query {

void dressVerificationHeading(QLabel* heading, QLabel* picture) {
    useSongFont(heading, 15.75);
    picture->setPixmap(pictures::keyIcon());
}

RecordLookup openHouseholdRecord(QWidget* from, const QString& number) {
    std::optional<store::HouseholdRecord> household;
    std::optional<store::MovedOutHousehold> moveOut;
    const bool looked = runOnRegister(from, [&](store::Connection& db) {
        household = store::households::find(db, number);
        if (household) {
            moveOut = store::movedOutHouseholds::find(db, number);
        }
    });
    // Tested before the empty result: a failed read can leave the household empty too, and would
    // otherwise be reported as missing.
    if (!looked) {
        return RecordLookup::Failed;
    }
    if (!household) {
        return RecordLookup::Missing;
    }
    auto* record = new frmhomexg();
    record->showHousehold(*household, moveOut);
    replaceWithRecord(from, record);
    return RecordLookup::Opened;
}

RecordLookup openPersonRecord(QWidget* from, const QString& idNumber) {
    rules::PersonStanding found;
    const bool looked =
        runOnRegister(from, [&](store::Connection& db) { found = rules::findPersonStanding(db, idNumber); });
    if (!looked) {
        return RecordLookup::Failed;
    }
    if (!found.person) {
        return RecordLookup::Missing;
    }
    auto* record = new frmpeoplexg();
    // Filled before it takes the place of the other screen.
    record->showPerson(*found.person, found.moveOut);
    replaceWithRecord(from, record);
    return RecordLookup::Opened;
}

}  // namespace huji::query
