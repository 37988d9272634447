// The exports of the card library. Each one but the swipe dialog and the
// error text builds its own reader object, opens the reader, does its one
// operation and closes the reader again; nothing stays open between calls.
#include "carddrivers/Vantrel/Vantrel.h"
#include "platform/cards/CardSupport.h"
#include "platform/Dialogs.h"
#include "platform/Gb2312.h"
#include "carddrivers/Vantrel/U_FrmReadAndWriteCard.h"
#include "carddrivers/Vantrel/U_ReadAndWriteCard.h"
#include <QApplication>
#include <cstring>
#include <string>

using namespace vantrel;

namespace {

// The error text of the last call, kept as plain bytes: nothing of Qt may
// outlive a call, since the host may unload the library after it.
std::string g_lastError;
bool g_anyCall = false;
TFrmReadAndWriteCard *g_dialog = nullptr;

QString installDir() { return ktvcards::moduleFolder(reinterpret_cast<const void *>(&ReadDataFromCardDirectly)); }

// Copies UTF-8 text into the caller's buffer, cut at a character boundary.
void copyOut(const QByteArray &utf8, char *out, int size)
{
    if (!out || size <= 0) return;
    int n = int(qMin<qsizetype>(utf8.size(), size - 1));
    while (n > 0 && n < utf8.size() && (quint8(utf8[n]) & 0xC0) == 0x80) --n;
    std::memcpy(out, utf8.constData(), size_t(n));
    out[n] = '\0';
}

void remember(const TReadAndWriteCard &card, bool ok)
{
    g_anyCall = true;
    g_lastError = ok ? std::string() : card.ErrorMsg().toStdString();
}

int readDirectly(char *text, int size, uint32_t *serial)
{
    if (text && size > 0) text[0] = '\0';
    TReadAndWriteCard card(installDir());
    QByteArray data;
    quint32 snr = 0;
    const bool ok = card.Open() && card.Read(data, &snr);
    if (serial && card.Opts().CardType == rkContactless) *serial = snr;
    if (ok) copyOut(ktv::fromGb(data).left(6).toUtf8(), text, size);
    remember(card, ok);
    return ok ? 1 : 0;
}

int writeCard(const char *text, uint32_t *serial)
{
    TReadAndWriteCard card(installDir());
    quint32 snr = 0;
    const QByteArray data = ktv::toGb(QString::fromUtf8(text ? text : ""));
    const bool ok = card.Open() && card.Write(data, &snr);
    if (serial && card.Opts().CardType == rkContactless) *serial = snr;
    remember(card, ok);
    return ok ? 1 : 0;
}

} // namespace

int ReadDataFromCard(unsigned char kind, char *text, int size)
{
    if (g_dialog) return 0;
    if (text && size > 0) text[0] = '\0';
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) return 0;
    const QString dir = installDir();
    const TCardOpts opts = LoadCardOptions(dir);
    TFrmReadAndWriteCard dialog(kind, ktvcards::serialDevice(dir, 1), opts.SwipeTimeout);
    if (!dialog.MSComm) return 0;
    g_dialog = &dialog;
    const int result = ktv::dlg::showModal(&dialog);
    g_dialog = nullptr;
    if (result != ktv::mrOk || dialog.Text.isEmpty()) return 0;
    copyOut(dialog.Text.toUtf8(), text, size);
    return 1;
}

int ReadDataFromCardDirectly(char *text, int size) { return readDirectly(text, size, nullptr); }

int ReadDataFromCardDirectlyWithCardSerial(char *text, int size, uint32_t *serial) { return readDirectly(text, size, serial); }

int WriteDataToCard(const char *text) { return writeCard(text, nullptr); }

int WriteDataToCardWithCardSerial(const char *text, uint32_t *serial) { return writeCard(text, serial); }

int Beep(int duration, int count)
{
    TReadAndWriteCard card(installDir());
    const bool ok = card.Beep(duration, count);
    remember(card, ok);
    return ok ? 1 : 0;
}

int GetErrorMsg(char *text, int size)
{
    if (!g_anyCall) return 0;
    copyOut(QByteArray::fromStdString(g_lastError), text, size);
    return 1;
}
