#pragma once

#include <QString>

#include "shell/seams.h"
#include "store/connection.h"
#include "store/errors.h"

namespace huji {

inline const QString kWarningTitle = QStringLiteral("警告");
inline const QString kNoticeTitle = QStringLiteral("提示");

// Runs a handler's database work. A failure reaches the operator as a message titled 警告 and the
// handler learns of it by the result false; whatever the work had begun has been rolled back.
template <typename Work>
bool runDatabaseWork(QWidget* parent, Work&& work) {
    try {
        work();
        return true;
    } catch (const store::StoreError& error) {
        ShowMessage(parent, error.message(), kWarningTitle);
        return false;
    }
}

// Runs a handler's work on a connection of the register, as runDatabaseWork does.
template <typename Work>
bool runOnRegister(QWidget* parent, Work&& work) {
    return runDatabaseWork(parent, [&] {
        store::Connection db = store::OpenDatabase();
        work(db);
    });
}

}  // namespace huji
