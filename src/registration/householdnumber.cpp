/*
 * Gathers a random draw and the clock's texts; the rules function builds the serial from them.
 */
#include "registration/householdnumber.h"

#include "rules/householdnumber.h"
#include "shell/seams.h"

namespace huji::registration {

QString GenerateHouseholdSerial() {
    const QString time = TimeText();
    const QString date = DateText();
    return rules::householdSerialFrom(rnd(), date, time);
}

}  // namespace huji::registration
