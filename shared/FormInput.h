#pragma once
// TfrmInput: the input box for one count (with an up-down control and a
// digit keypad) or one or two texts (reasons, names, passwords).
#include "platform/Dialogs.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

class QBoxLayout;

namespace ktv::shared {

// Buttons of a fixed size that a style makes larger (the lobby's touch
// sizes) may take that size.
void letStyleGrow(QWidget *button);
// Up and down arrows stack in `arrows` while they are small; arrows that a
// style has made taller go side by side.
void arrangeArrows(QBoxLayout *arrows);

// Up-down control bound to an edit: the number in the edit is its position.
class TUpDown : public QWidget {
    Q_OBJECT
public:
    TUpDown(QComboBox *associate, QWidget *parent = nullptr);
    int Min = 0;
    int Max = 100;
    int position() const;          // the edit's number, kept within Min..Max
    void setPosition(int p);
    void step(int delta);
protected:
    bool event(QEvent *e) override;
private:
    QComboBox *m_edit;
    QBoxLayout *m_arrows;
    mutable int m_last = 1;
};

class TfrmInput : public KDialog {
    Q_OBJECT
public:
    explicit TfrmInput(QWidget *owner = nullptr);

    QLabel *Label;
    QComboBox *Edit;
    TUpDown *UpDown;
    QFrame *PanelNum;
    QLabel *Label2;
    QComboBox *Edit2;
    QCheckBox *CheckBox1;                     // "是否必点", hidden unless asked for
    QPushButton *BitBtn1;
    QPushButton *BtnClear;
    QPushButton *BitBtn2;
    QList<QToolButton *> digitKeys;

    // Modes the callers use.
    void setTextMode();                       // hides the counter and the keypad
    void setMasked(bool masked);              // '*' for each character, no list
    void showSecond(const QString &prompt);   // the second value box
    void setChoices(const QStringList &items);
    void setMaxLength(int n);
    void showMustOrder(bool checked);         // shows and presets CheckBox1
    QString text() const { return Edit->currentText(); }
    QString text2() const { return Edit2->currentText(); }

public slots:
    void SpeedButton10Click();
    void BtnClearClick();

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The box's size; it grows when a style makes its keys larger.
    void setDesignSize(int w, int h);
    QSize m_designSize;
};

} // namespace ktv::shared
