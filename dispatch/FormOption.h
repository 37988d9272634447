#pragma once
// TfrmOption: the station settings ("本机参数配置"): the department served,
// the runner-card confirmation, the printer options and the ticket print
// mode (etc/Sorvent_Local.config), and the database server name chosen
// through the server finder (SQLSrvHostName.config). Taken at the next start.
#include "platform/Dialogs.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace ktv::dispatch {

class TDMod;

class TfrmOption : public KDialog {
    Q_OBJECT
public:
    TfrmOption(QWidget *owner, TDMod &dm);

    QTabWidget *PageControl1;
    QComboBox *CBox_OutDept;
    QCheckBox *ChkBox_UseICCardDev, *ChBox_UesPrinter;
    QGroupBox *RadioGroup_PrinterPort, *RadioGroup_PrintOption;
    QRadioButton *RadioLPT1, *RadioCOM1, *RadioPrintAtOrder, *RadioPrintAtOutput;
    QLineEdit *EditSQLSrvName, *EditHostName, *EditMsgPort, *EditDDEPort;
    QPushButton *BtnConfig, *BtnOK, *BtnCancel;

    void ChBox_UesPrinterClick();
    void BtnConfigClick();
    void BtnOKClick();

    static QString settingsFile();       // etc/Sorvent_Local.config
    static QString serverNameFile();     // SQLSrvHostName.config in the program folder
};

} // namespace ktv::dispatch
