/*
 * Builds the station settings dialog and moves its values between the widgets, two ini files and
 * the database. The constructor creates the widgets, fills them from the stored values and
 * connects the signals last, so loading sets off none of the handlers. Until OK is pressed the
 * handlers change widgets only; OK writes both files and closes, Cancel closes without writing.
 * The department list and the station's two ports are read from the database, which the dialog
 * does not write to.
 */
#include "dispatch/FormOption.h"
#include "dispatch/DataModule.h"
#include "platform/Dataset.h"
#include "platform/IniFile.h"
#include "platform/Library.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ktv::dispatch {

namespace {
QString S(const char *utf8) { return QString::fromUtf8(utf8); }
const QString kLocal = QStringLiteral("LocalRunCfg");
const QString kNetwork = QStringLiteral("NetworkCfg");
constexpr int kServerNameSize = 256;

// Builds a box with two radio buttons and hands both back through the pointer references. The
// shared parent box is what makes the pair exclusive, so the two printer groups keep separate
// choices although they sit in the same print box.
QGroupBox *radioGroup(QWidget *parent, const char *name, const QString &caption, QRadioButton *&a, const QString &textA,
                      QRadioButton *&b, const QString &textB)
{
    auto *g = new QGroupBox(caption, parent);
    g->setObjectName(QString::fromLatin1(name));
    auto *l = new QVBoxLayout(g);
    a = new QRadioButton(textA, g);
    b = new QRadioButton(textB, g);
    l->addWidget(a);
    l->addWidget(b);
    return g;
}
} // namespace

// Loading and saving both go through these two path functions, which keeps them on the same files.
QString TfrmOption::settingsFile() { return etcPath(S("Sorvent_Local.config")); }
QString TfrmOption::serverNameFile() { return programDir() + S("/SQLSrvHostName.config"); }

TfrmOption::TfrmOption(QWidget *owner, TDMod &dm) : KDialog(owner)
{
    setObjectName(S("TfrmOption"));
    setWindowTitle(S("本机参数配置"));
    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(S("PageControl1"));
    layout->addWidget(PageControl1);

    // ---- 常规选项
    auto *general = new QWidget(PageControl1);
    general->setObjectName(S("TabSheetGeneral"));
    auto *g = new QVBoxLayout(general);
    g->addWidget(new QLabel(S("本机所属出品部门, 注意: 各出品部门配置不能重复"), general));
    auto *deptRow = new QHBoxLayout;
    deptRow->addWidget(new QLabel(S("出品部门："), general));
    CBox_OutDept = new QComboBox(general);
    CBox_OutDept->setObjectName(S("CBox_OutDept"));
    // Being editable, the box can show a stored text that matches no entry of the list.
    CBox_OutDept->setEditable(true);
    deptRow->addWidget(CBox_OutDept, 1);
    g->addLayout(deptRow);
    ChkBox_UseICCardDev = new QCheckBox(S("启用刷卡后自动出品(&C) "), general);
    ChkBox_UseICCardDev->setObjectName(S("ChkBox_UseICCardDev"));
    g->addWidget(ChkBox_UseICCardDev);
    auto *printing = new QGroupBox(S("打印选项"), general);
    printing->setObjectName(S("GroupBoxPrint"));
    auto *p = new QVBoxLayout(printing);
    ChBox_UesPrinter = new QCheckBox(S("启用打印功能(&P)"), printing);
    ChBox_UesPrinter->setObjectName(S("ChBox_UesPrinter"));
    p->addWidget(ChBox_UesPrinter);
    RadioGroup_PrinterPort = radioGroup(printing, "RadioGroup_PrinterPort", S("打印机设置"), RadioLPT1,
                                        S("使用LPT1并口连接打印机"), RadioCOM1, S("使用COM1串口连接打印机 (系统默认端口)"));
    RadioGroup_PrintOption = radioGroup(printing, "RadioGroup_PrintOption", S("出品小票打印方式"), RadioPrintAtOrder,
                                        S("落单即打印"), RadioPrintAtOutput, S("确认出品后打印"));
    p->addWidget(RadioGroup_PrinterPort);
    p->addWidget(RadioGroup_PrintOption);
    g->addWidget(printing);
    g->addStretch(1);
    PageControl1->addTab(general, S("常规选项"));

    // ---- 网络配置
    auto *network = new QWidget(PageControl1);
    network->setObjectName(S("TabSheetNetwork"));
    auto *n = new QVBoxLayout(network);
    auto *serverRow = new QHBoxLayout;
    serverRow->addWidget(new QLabel(S("SQL Server服务器主机名："), network));
    EditSQLSrvName = new QLineEdit(network);
    EditSQLSrvName->setObjectName(S("EditSQLSrvName"));
    // The user cannot type here; a new name comes in only through BtnConfigClick.
    EditSQLSrvName->setReadOnly(true);
    serverRow->addWidget(EditSQLSrvName, 1);
    BtnConfig = new QPushButton(S("配置(&E)..."), network);
    BtnConfig->setObjectName(S("BtnConfig"));
    serverRow->addWidget(BtnConfig);
    n->addLayout(serverRow);
    auto *local = new QGroupBox(S("本机网络配置"), network);
    local->setObjectName(S("GroupBoxLocal"));
    auto *form = new QFormLayout(local);
    form->addRow(new QLabel(S("若需要更改以下配置，请与系统管理员联系。"), local));
    // Makes a read-only field inside the local box. The three fields made with it are for display,
    // and BtnOKClick saves none of them.
    auto readOnly = [local](const char *name) {
        auto *e = new QLineEdit(local);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        return e;
    };
    EditHostName = readOnly("EditHostName");
    EditMsgPort = readOnly("EditMsgPort");
    EditDDEPort = readOnly("EditDDEPort");
    form->addRow(S("本机主机名："), EditHostName);
    form->addRow(S("网络短信端口号："), EditMsgPort);
    form->addRow(S("系统交互端口号："), EditDDEPort);
    form->addRow(new QLabel(S("值域：8000以上"), local));
    n->addWidget(local);
    n->addStretch(1);
    PageControl1->addTab(network, S("网络配置"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BtnOK = new QPushButton(S("确定"), this);
    BtnOK->setObjectName(S("BtnOK"));
    BtnCancel = new QPushButton(S("取消"), this);
    BtnCancel->setObjectName(S("BtnCancel"));
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    layout->addLayout(buttons);

    // What is stored now.
    Dataset depts(dm.ADOConnection);
    // A row becomes one entry with both parts trimmed: code 000002 with name Bar gives "000002 |
    // Bar".
    depts.setSql(S("SELECT 部门代码, 部门名称 FROM T_出品部门 ORDER BY 部门代码"));
    depts.open();
    for (int r = 0; r < depts.recordCount(); ++r)
        CBox_OutDept->addItem(depts.valueAt(r, 0).toString().trimmed() + S(" | ") + depts.valueAt(r, 1).toString().trimmed());
    const IniFile f(settingsFile());
    // This has to follow the filling of the list, because the first entry added to an empty combo
    // box becomes current and would overwrite the edit text.
    CBox_OutDept->setEditText(f.readString(kLocal, S("OutMarkDept"), S("000002")));
    ChkBox_UseICCardDev->setChecked(f.readBool(kLocal, S("UseICCardDev"), false));
    // The printer port and print mode that follow are stored as numbers: 1 picks the second button
    // of the pair, and any other value, or a missing key, picks the first. One button is therefore
    // on in either group.
    ChBox_UesPrinter->setChecked(f.readBool(kLocal, S("UesPrinter"), false));
    (f.readInteger(kLocal, S("PrinterPort"), 0) == 1 ? RadioCOM1 : RadioLPT1)->setChecked(true);
    (f.readInteger(kLocal, S("PrintOption"), 0) == 1 ? RadioPrintAtOutput : RadioPrintAtOrder)->setChecked(true);
    EditSQLSrvName->setText(IniFile(serverNameFile()).readString(kNetwork, S("SQLServerHostName")));
    EditHostName->setText(dm.HostName);
    Dataset station(dm.ADOConnection);
    // LOWER on both sides matches the host name whatever its case. A station without a row leaves
    // both port fields empty.
    station.setSql(S("SELECT 短信端口号, 系统交互端口号 FROM S_系统客户端 WHERE LOWER(主机名) = LOWER(:h)"));
    station.bind(S("h"), dm.HostName);
    if (station.open() > 0) {
        EditMsgPort->setText(station.field(S("短信端口号")).asString());
        EditDDEPort->setText(station.field(S("系统交互端口号")).asString());
    }
    // setChecked does not emit clicked, so the groups are brought in line with the loaded check
    // box by a direct call.
    ChBox_UesPrinterClick();

    connect(ChBox_UesPrinter, &QCheckBox::clicked, this, &TfrmOption::ChBox_UesPrinterClick);
    connect(BtnConfig, &QPushButton::clicked, this, &TfrmOption::BtnConfigClick);
    connect(BtnOK, &QPushButton::clicked, this, &TfrmOption::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

// Disabling a group keeps its checked button, so OK still saves the port and print mode when
// printing is off.
void TfrmOption::ChBox_UesPrinterClick()
{
    RadioGroup_PrinterPort->setEnabled(ChBox_UesPrinter->isChecked());
    RadioGroup_PrintOption->setEnabled(ChBox_UesPrinter->isChecked());
}

void TfrmOption::BtnConfigClick()
{
    using SearchFn = void (*)(char *, int);
    // The zero fill matters: the text ends at the first zero byte, so a buffer the call leaves
    // untouched reads as empty and the name already shown stays. A name of 5 bytes leaves 251
    // zeros behind it.
    QByteArray name(kServerNameSize, '\0');
    callLibrary<SearchFn>(S("Pendrow"), "SearchSQLServer", [&](SearchFn f) { f(name.data(), int(name.size())); });
    const QString chosen = QString::fromUtf8(name.constData()).trimmed();
    if (!chosen.isEmpty()) EditSQLSrvName->setText(chosen);
}

// Stores the department text as it stands in the box, so a picked entry is saved with its name as
// well as its code.
void TfrmOption::BtnOKClick()
{
    IniFile f(settingsFile());
    f.writeString(kLocal, S("OutMarkDept"), CBox_OutDept->currentText());
    f.writeBool(kLocal, S("UseICCardDev"), ChkBox_UseICCardDev->isChecked());
    f.writeBool(kLocal, S("UesPrinter"), ChBox_UesPrinter->isChecked());
    // These numbers must stay paired with the constructor's reading: COM1 and printing on
    // confirmed output are 1, LPT1 and printing on order are 0.
    f.writeInteger(kLocal, S("PrinterPort"), RadioCOM1->isChecked() ? 1 : 0);
    f.writeInteger(kLocal, S("PrintOption"), RadioPrintAtOutput->isChecked() ? 1 : 0);
    IniFile(serverNameFile()).writeString(kNetwork, S("SQLServerHostName"), EditSQLSrvName->text());
    done(mrOk);
}

} // namespace ktv::dispatch
