/*
 * Builds the dialog that edits three card reader settings in the LocalRunCfg section of the local
 * configuration file. The constructor lays out the controls, fills them from the file and only
 * then connects the signals. The OK handler writes all three values back and closes with mrOk,
 * while cancelling closes without writing. The id of a radio button is also the number stored for
 * it, so loading and saving need no translation between the two.
 */
#include "personnel/frmOptionSet.h"
#include "platform/IniFile.h"
#include <QDir>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ktv::personnel {

QString localConfigPath() { return QDir(programDir()).filePath(QStringLiteral("Pelmar_Local.config")); }

// The list index of an item becomes its id in group and so the number in the file: reordering the
// items would change the meaning of settings already saved. With the name RadioGroupPort the
// second item is called RadioGroupPort_1 and has id 1.
static QGroupBox *radioGroup(QWidget *parent, const char *name, const QString &title, const QStringList &items,
                             QButtonGroup *group)
{
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(QString::fromLatin1(name));
    auto *l = new QVBoxLayout(box);
    for (int i = 0; i < items.size(); ++i) {
        auto *r = new QRadioButton(items[i], box);
        r->setObjectName(QStringLiteral("%1_%2").arg(QString::fromLatin1(name)).arg(i));
        group->addButton(r, i);
        l->addWidget(r);
    }
    return box;
}

TfrmSysOption::TfrmSysOption(QWidget *owner) : KDialog(owner)
{
    setObjectName(QStringLiteral("TfrmSysOption"));
    setWindowTitle(QStringLiteral("系统参数"));
    auto *layout = new QVBoxLayout(this);
    auto *tabs = new QTabWidget(this);
    auto *page = new QWidget(tabs);
    tabs->addTab(page, QStringLiteral("常规选项"));
    auto *pl = new QVBoxLayout(page);
    CheckBoxUseIC = new QCheckBox(QStringLiteral("启用IC卡读写设备(&I)"), page);
    CheckBoxUseIC->setObjectName(QStringLiteral("CheckBoxUseIC"));
    pl->addWidget(CheckBoxUseIC);
    DevType = new QButtonGroup(this);
    DevPort = new QButtonGroup(this);
    RadioGroupDevType = radioGroup(page, "RadioGroupDevType", QStringLiteral("IC卡设备类型"),
                                   {QStringLiteral("插入式IC卡读写器"), QStringLiteral("非接触感应式IC卡读写器")}, DevType);
    RadioGroupPort = radioGroup(page, "RadioGroupPort", QStringLiteral("IC卡设备使用端口"),
                                {QStringLiteral("COM1端口"), QStringLiteral("COM2端口")}, DevPort);
    pl->addWidget(RadioGroupDevType);
    pl->addWidget(RadioGroupPort);
    layout->addWidget(tabs);
    auto *buttons = new QHBoxLayout;
    BtnOK = new QPushButton(QStringLiteral("确定"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    layout->addLayout(buttons);

    const IniFile ini(localConfigPath());
    const QString s = QStringLiteral("LocalRunCfg");
    CheckBoxUseIC->setChecked(ini.readBool(s, QStringLiteral("UseICCardDev"), false));
    // A stored number that has no button, such as 5, gives a null pointer here and leaves the
    // group with nothing checked.
    auto pick = [](QButtonGroup *g, int i) {
        if (QAbstractButton *b = g->button(i)) b->setChecked(true);
    };
    pick(DevType, ini.readInteger(s, QStringLiteral("ICDevType"), 0));
    pick(DevPort, ini.readInteger(s, QStringLiteral("ICDevPort"), 0));
    // The toggled signal is not connected yet, so the enabled state must be set once by hand.
    CheckBoxUseICClick();

    connect(CheckBoxUseIC, &QCheckBox::toggled, this, &TfrmSysOption::CheckBoxUseICClick);
    connect(BtnOK, &QPushButton::clicked, this, &TfrmSysOption::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TfrmSysOption::CheckBoxUseICClick()
{
    RadioGroupDevType->setEnabled(CheckBoxUseIC->isChecked());
    RadioGroupPort->setEnabled(CheckBoxUseIC->isChecked());
}

void TfrmSysOption::BtnOKClick()
{
    IniFile ini(localConfigPath());
    const QString s = QStringLiteral("LocalRunCfg");
    ini.writeBool(s, QStringLiteral("UseICCardDev"), CheckBoxUseIC->isChecked());
    // checkedId() is -1 when nothing is checked; qMax stores that as 0, the first choice. Both
    // numbers are written even with the box off, so the choice survives switching the reader off.
    ini.writeInteger(s, QStringLiteral("ICDevType"), qMax(0, DevType->checkedId()));
    ini.writeInteger(s, QStringLiteral("ICDevPort"), qMax(0, DevPort->checkedId()));
    done(mrOk);
}

} // namespace ktv::personnel
