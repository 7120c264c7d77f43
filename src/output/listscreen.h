#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "store/dataenvironment.h"

namespace Ui {
class listscreen;
}

namespace huji::output {

// A whole table of the register in a read-only grid, with "关闭". The four list screens differ only
// in their name, caption and the command of the data environment they show.
class ListScreen : public QWidget {
    Q_OBJECT

  public:
    using Command = std::function<std::unique_ptr<store::RegisterTableModel>()>;
    ~ListScreen() override;

  protected:
    ListScreen(const QString& name, const QString& caption, const Command& command);

  private Q_SLOTS:
    void leave();
    void reportReadFailure(const QString& message);

  private:
    void bind(const Command& command);

    std::unique_ptr<Ui::listscreen> ui_;
    std::unique_ptr<store::RegisterTableModel> model_;
    bool readFailureShown_ = false;
};

class frmhlist : public ListScreen {
    Q_OBJECT
  public:
    frmhlist();
};

class frmplist : public ListScreen {
    Q_OBJECT
  public:
    frmplist();
};

class frmyqh : public ListScreen {
    Q_OBJECT
  public:
    frmyqh();
};

class frmyqr : public ListScreen {
    Q_OBJECT
  public:
    frmyqr();
};

}  // namespace huji::output
