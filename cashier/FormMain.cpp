#include "FormMain.h"
#include "DataModule.h"
#include <QLabel>

namespace ktv {

TfrmMain::TfrmMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("TfrmMain"));
    setWindowTitle(QStringLiteral("Travok酒吧娱乐管理系统 - 收银结算管理"));
    auto *l = new QLabel(QStringLiteral("收银员：%1").arg(DMod ? DMod->UserName : QString()), this);
    l->setAlignment(Qt::AlignCenter);
    setCentralWidget(l);
    resize(1024, 700);
}

} // namespace ktv
