#pragma once
// TfrmModifOrderMenu: changes one order line's gift or commission kind, its
// giver and its production request (usp_ModificationMenu, which checks the
// giver's allowance). The caller makes the line current in `line` first;
// modal result 1 means the line was changed.
#include "platform/Dataset.h"
#include "platform/Dialogs.h"
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace ktv::shared {

class TDModCore;

class TfrmModifOrderMenu : public KDialog {
    Q_OBJECT
public:
    TfrmModifOrderMenu(QWidget *owner, const QString &accountNo, Dataset *line, TDModCore *dm = nullptr);

    QLabel *LabelAccountNo, *LabelMenuName;
    QLineEdit *DBEdit1, *DBEdit4, *DBEdit2, *EditSourceULType, *DBEdit3;   // the line as placed
    QLineEdit *Edit_NowCount, *Edit_NowPrice;
    QSpinBox *UpDown;
    QComboBox *CBox_Request, *CBox_NowULType;
    QLineEdit *Edit_NowULMan;
    QPushButton *BtnSelectMan, *BtnOK, *BtnCancel;

    QString AccountNo;

public slots:
    void FormActivate();
    void BtnOKClick();
    void BtnSelectManClick();
    void Edit_NowCountChange();

private:
    Dataset *m_line;
    TDModCore *m_dm;
};

} // namespace ktv::shared
