#pragma once

#include <QDateTime>
#include <QWidget>
#include <memory>

class QTimer;

class QLabel;
class QLineEdit;

namespace Ui {
class frmdl;
}

namespace huji {

// The login dialog, the program's first window.
class frmdl : public QWidget {
    Q_OBJECT

  public:
    explicit frmdl(QWidget* parent = nullptr);
    ~frmdl() override;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void logIn();
    void cancel();
    // The looked-up checks of the name and password; true when both hold. A name that must still wait
    // after its failures is not checked at all.
    bool accountAccepts(const QString& name, const QString& password);
    // Writes the attempt to the operator log under the name the log keeps for it: a login, or a refused
    // one with its reason.
    void logAttempt(const QString& loggedName, const QString& refusal);
    // Holds 确定 back until the time given, telling the operator how long is left.
    void waitUntil(const QDateTime& end);
    void showWhatIsLeftOfTheWait();

    // The design's controls, by what they hold.
    QLabel* welcomeLabel() const;
    QLabel* userPicture() const;
    QLabel* keyPicture() const;
    QLineEdit* nameBox() const;
    QLineEdit* passwordBox() const;

    std::unique_ptr<Ui::frmdl> ui_;
    QTimer* waitTimer_;
    QDateTime waitEnd_;
    bool loggedIn_ = false;
};

}  // namespace huji
