#pragma once
// TfrmLogon: the logon screen every client program shows before its main
// window. Lists the enabled operators of the role's table, checks the
// password digest and leaves the operator's code and name in the data
// module; also changes an operator's password.
#include "platform/Dialogs.h"
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace ktv::shared {

class TDModCore;

// A picture label that reports clicks.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();
protected:
    void mousePressEvent(QMouseEvent *e) override;
};

class TfrmLogon : public KDialog {
    Q_OBJECT
public:
    explicit TfrmLogon(QWidget *owner, int role = 0, TDModCore *dm = nullptr);

    int Role;
    QLabel *Label3;
    QList<QLabel *> moduleCaptions;       // Label21 ... Label27, Label29, Label2
    QList<ClickLabel *> avatars;          // ImageUser, Image17 ... Image24
    QComboBox *CBoxUserName;
    QLineEdit *EditPassword;
    QFrame *PanelKey;
    QList<QToolButton *> digitKeys;       // SpeedButton2 ... SpeedButton11
    QToolButton *SpeedButton12;
    QPushButton *ImageOK;
    QPushButton *ImageCancel;

    QString table() const;

public slots:
    void FormCreate();
    void CBoxUserNameChange();
    void SpeedButton2Click();
    void SpeedButton12Click();
    // Logs the chosen operator on (a program with a logon of its own
    // replaces it).
    virtual void ImageOKClick();
    void ImageCancelClick();
    // Changes the chosen operator's password: the current one typed in
    // EditPassword, the new one twice in the input box.
    void Image19Click();

protected:
    // Shows the avatar and highlights the module caption of a program.
    void showLook(const QString &avatar, const QString &caption);
    // The operator table and the code an entry of the user box names.
    virtual QString entryTable(const QString &entry) const;
    virtual QString entryCode(const QString &entry) const;
    TDModCore *m_dm;

private:
    QWidget *keypadTarget() const;
    QWidget *m_lastInput = nullptr;
    bool eventFilter(QObject *o, QEvent *e) override;
};

// The logon dialog limited to one person of one table: his entry alone, and
// locked. OK checks his password and logs nobody on: a person confirms an
// action with it (as a witness does on a station without a card reader).
class TfrmConfirmLogon : public TfrmLogon {
public:
    TfrmConfirmLogon(QWidget *owner, const QString &table, const QString &code, const QString &name,
                     TDModCore *dm = nullptr);
    void ImageOKClick() override;

protected:
    QString entryTable(const QString &) const override { return m_table; }
    QString entryCode(const QString &) const override { return m_code; }

private:
    QString m_table, m_code;
};

} // namespace ktv::shared
