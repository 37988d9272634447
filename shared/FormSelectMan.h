#pragma once
// TfrmSelectMan: the staff picker. Lists picker entries ("code | name
// <annotation>"), filters them by typed pinyin initials, name or code, and
// returns the chosen entry's code and name.
#include "platform/Dialogs.h"
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

namespace ktv::shared {

// The parts of a picker entry: code (characters 1-6) and name (from
// character 10, up to " <" when an annotation follows).
QString pickerCode(const QString &entry);
QString pickerName(const QString &entry, bool keepAnnotation = false);

// The picker's caption when it lists commission persons (its default names
// the privileged persons).
inline const QString CommissionPickerTitle = QStringLiteral("提成权限人");

class TfrmSelectMan : public KDialog {
    Q_OBJECT
public:
    TfrmSelectMan(QWidget *owner, const QString &listText);

    QLabel *Label1;
    QLineEdit *Edit;
    QListWidget *ListBox;
    QList<QToolButton *> letterButtons;
    QPushButton *BtnClear;
    QPushButton *BtnOK;
    QPushButton *BitBtn2;

    QString SelectedCode;
    QString SelectedName;
    // Programs whose copy returns the whole line (annotation included).
    bool keepAnnotation = false;

    QStringList entries() const { return m_entries; }
    QStringList initials() const { return m_initials; }
    bool typing() const { return m_typing; }

public slots:
    void EditChange(const QString &text);
    void AClick();
    void ListBoxClick();
    void BtnOKClick();
    void BtnClearClick();

    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fill(const QStringList &lines);
    QGridLayout *m_grid;
    bool m_lettersUnder = false;   // the letters in rows under the list
    QStringList m_entries;
    QStringList m_initials;
    bool m_typing = false;
};

} // namespace ktv::shared
