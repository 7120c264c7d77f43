#pragma once

#include <QString>

namespace huji::registration {

// A new serial part for frmhome, from one draw of the random generator and the clock.
QString GenerateHouseholdSerial();

// The refusal of a household number already in 户口表.
inline const QString kHouseholdNumberTaken = QStringLiteral("此户号已存在，点击确定后系统会自动生成新的户号尾数");

}  // namespace huji::registration
