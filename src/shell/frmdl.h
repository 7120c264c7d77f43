#pragma once

#include <QWidget>
#include <memory>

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
    // The looked-up checks of the name and password; true when both hold.
    bool accountAccepts(const QString& name, const QString& password);
    // Writes the attempt to the operator log: a login, or a refused one with its reason.
    void logAttempt(const QString& name, const QString& refusal);

    std::unique_ptr<Ui::frmdl> ui_;
    bool loggedIn_ = false;
};

}  // namespace huji
