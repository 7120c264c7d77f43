#include "query/screenwork.h"

#include <QFont>
#include <QLabel>
#include <QWidget>

#include "shell/guard.h"
#include "shell/pictures.h"
#include "shell/screens.h"

namespace huji::query {

std::optional<bool> askRegister(QWidget* screen, const std::function<bool(store::Connection&)>& question) {
    bool answer = false;
    const bool asked = runDatabaseWork(screen, [&] {
        store::Connection db = store::OpenDatabase();
        answer = question(db);
    });
    return asked ? std::optional<bool>(answer) : std::nullopt;
}

void dressVerificationHeading(QLabel* heading, QLabel* picture) {
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(15.75);
    heading->setFont(font);
    picture->setPixmap(pictures::keyIcon());
}

void replaceWithRecord(QWidget* verification, QWidget* record) {
    discardScreen(verification);
    showMaximisedScreen(record);
}

}  // namespace huji::query
