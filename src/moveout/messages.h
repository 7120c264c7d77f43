#pragma once

#include <QString>

// The refusals a verification screen gives, and its record screen again when another workstation
// changed the record in between.
namespace huji::moveout::messages {

inline const QString kHouseholdMovedOut = QStringLiteral("此户已迁出，要查询此户信息请使用查询菜单中的相应功能");
inline const QString kNoHousehold = QStringLiteral("无此户号，请重新输入");
inline const QString kPersonMovedOut = QStringLiteral("此人已迁出，要查询此人信息请使用查询菜单中的相应功能");
inline const QString kHeadNotMovedOut = QStringLiteral("此人为户主，不能迁出，请注销此户籍后办理新户");
inline const QString kHeadNotCancelled = QStringLiteral("此人为户主，不能注销，请注销此户籍后办理新户");
inline const QString kNoPerson = QStringLiteral("无此身份证号，请重新输入");

}  // namespace huji::moveout::messages
