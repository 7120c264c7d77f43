#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include "shell/keyboard.h"
#include "shell/mainfrm.h"
#include "shell/seams.h"
#include "support/testmain.h"

using namespace huji;

// The real two-answer question, as the running program shows it.
class QuestionTest : public QObject {
    Q_OBJECT

  private:
    // Presses the key in the question box once it is up; records the box's buttons.
    static void pressWhenShown(int key, QStringList* buttons) {
        // The zero timer fires only when events are processed, which is after AskQuestion has
        // opened the box. The buttons pointer stays valid because the test waits in that call.
        QTimer::singleShot(0, [key, buttons] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            for (QAbstractButton* button : box->buttons()) {
                *buttons << button->text();
            }
            QTest::keyClick(box, static_cast<Qt::Key>(key));
        });
    }

  private Q_SLOTS:
    void init() { resetSeams(); }

    void enterAndEscapeChooseTheSecondAnswer_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
    }

    void enterAndEscapeChooseTheSecondAnswer() {
        QFETCH(int, key);
        QStringList buttons;
        pressWhenShown(key, &buttons);
        const bool first = AskQuestion(nullptr, QStringLiteral("身份证号可能有误"), QStringLiteral("警告"),
                                       QStringLiteral("仍然保存"), QStringLiteral("返回修改"));
        QVERIFY(!first);
        // Both lists are sorted because the order of buttons in a message box depends on the
        // platform's style.
        buttons.sort();
        QStringList expected{QStringLiteral("仍然保存"), QStringLiteral("返回修改")};
        expected.sort();
        QCOMPARE(buttons, expected);
    }

    // Asked with no window of its own, the question stays in front of the main window; each answer has its
    // key, shown after the caption, and Alt with it chooses that answer.
    void questionStaysInFrontAndAnswersByKey() {
        mainfrm window;
        window.show();
        QStringList buttons;
        QWindow* transientParent = nullptr;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            transientParent = box->windowHandle()->transientParent();
            for (QAbstractButton* button : box->buttons()) {
                buttons << button->text();
                QVERIFY(!keyboard::accessKey(button).isNull());
            }
            QAbstractButton* first = box->buttons().value(0);
            if (first->text() != QStringLiteral("仍然保存")) {
                first = box->buttons().value(1);
            }
            QTest::keyClick(box, static_cast<Qt::Key>(keyboard::accessKey(first).unicode()), Qt::AltModifier);
        });
        const bool first = AskQuestion(nullptr, QStringLiteral("身份证号可能有误"), QStringLiteral("警告"),
                                       QStringLiteral("仍然保存"), QStringLiteral("返回修改"));
        QVERIFY(first);
        QCOMPARE(transientParent, window.windowHandle());
        QCOMPARE(buttons.size(), 2);
    }
};

HUJI_TEST_MAIN(QuestionTest)
#include "tst_question.moc"
