// The sign's identification in the main window: the requests, and what
// IdentificationDecoder found from reply 'n' and the configuration block taken
// into the window's members, label, log and menus.
#include "link/Identification.h"

#include "app/MainForm.h"
#include "link/CommandCodes.h"
#include "link/IdentificationDecoder.h"
#include "link/ReplyPayload.h"
#include "link/SignMemory.h"
#include "link/VersionGates.h"
#include "service/MemoryReadForm.h"

namespace {

IdentificationTexts textsOf(const TMainForm& f)
{
    IdentificationTexts t;
    t.Radar = {f.Radar0, f.Radar1, f.Radar2, f.Radar3, f.Radar4, f.Radar5};
    t.RadarP = f.RadarP;
    t.Idoszam = {f.Idoszam0, f.Idoszam1, f.Idoszam2, f.Idoszam3, f.Idoszam4, f.Idoszam5};
    t.IdoszamI = f.IdoszamI;
    t.IdoszamP = f.IdoszamP;
    t.Radarbemseb = {f.Radarbemseb0, f.Radarbemseb1, f.Radarbemseb2};
    t.RadarbemsebP = f.RadarbemsebP;
    t.ConfigDigit0 = f.ConfigDigit0;
    t.ConfigDigit1 = f.ConfigDigit1;
    t.ConfigDigit2 = f.ConfigDigit2;
    t.ConfigDigit5 = f.ConfigDigit5;
    t.ConfigDigitP = f.ConfigDigitP;
    t.ConfigFWType0 = f.ConfigFWType0;
    t.ConfigFWTypeR = f.ConfigFWTypeR;
    t.ConfigFWTypeT = f.ConfigFWTypeT;
    t.ConfigFWTypeP = f.ConfigFWTypeP;
    t.ConfigAdatgyujt0 = f.ConfigAdatgyujt0;
    t.ConfigAdatgyujtS = f.ConfigAdatgyujtS;
    t.ConfigAdatgyujtH = f.ConfigAdatgyujtH;
    t.AgyKVD = f.AgyKVD;
    t.AgyDivoRedu = f.AgyDivoRedu;
    t.FactID = f.FactID;
    t.SWverzio = f.SWverzio;
    t.ConfigAdatgyujtL = f.ConfigAdatgyujtL;
    t.RadarL = f.RadarL;
    t.RadarbemsebL = f.RadarbemsebL;
    t.IdoszamL = f.IdoszamL;
    t.ConfigDigitL = f.ConfigDigitL;
    t.ConfigFWTypeL = f.ConfigFWTypeL;
    return t;
}

// What the window holds of the sign now.
SignIdentity identityOf(const TMainForm& f)
{
    SignIdentity s;
    s.FactoryId = f.FactoryId;
    s.Major = f.SignVersionMajor;
    s.Minor = f.SignVersionMinor;
    s.Number = f.SignVersionNumber;
    s.ParameterisedMask = f.ParameterisedMask;
    s.RadarTypeCode = f.RadarTypeCode;
    s.RadarTypeText = f.RadarTypeText;
    s.DstCode = f.DstCode;
    s.DstText = f.DstText;
    s.RadarInputCode = f.RadarInputCode;
    s.RadarInputText = f.RadarInputText;
    s.DigitCode = f.DigitCode;
    s.DigitConfigText = f.DigitConfigText;
    s.FwTypeCode = f.FwTypeCode;
    s.FwTypeText = f.FwTypeText;
    s.DataCollectorCode = f.DataCollectorCode;
    s.DataCollectorText = f.DataCollectorText;
    s.CollectorLabel = f.LabelAdatgyujt->text();
    return s;
}

// The window takes what the decoding found and logs what it could not take.
void showIdentity(TMainForm& f, const SignIdentity& s)
{
    f.FactoryId = s.FactoryId;
    f.SignVersionMajor = s.Major;
    f.SignVersionMinor = s.Minor;
    f.SignVersionNumber = s.Number;
    f.ParameterisedMask = s.ParameterisedMask;
    f.RadarTypeCode = s.RadarTypeCode;
    f.RadarTypeText = s.RadarTypeText;
    f.DstCode = s.DstCode;
    f.DstText = s.DstText;
    f.RadarInputCode = s.RadarInputCode;
    f.RadarInputText = s.RadarInputText;
    f.DigitCode = s.DigitCode;
    f.DigitConfigText = s.DigitConfigText;
    f.FwTypeCode = s.FwTypeCode;
    f.FwTypeText = s.FwTypeText;
    f.DataCollectorCode = s.DataCollectorCode;
    f.DataCollectorText = s.DataCollectorText;
    f.LabelAdatgyujt->setText(s.CollectorLabel);
    for (const QString& error : s.Errors)
        f.WriteLog(error);
}

} // namespace

void TMainForm::RequestIdentification()
{
    (void)SendRequest(QByteArray(1, static_cast<char>(Cmd::ReadSystemInfo)), Reply::SystemInfo);
}

void TMainForm::MenuIdentReadClick()
{
    BeginUserExchange();
    RequestIdentification();
    if (TimeOut.Enabled())
        Exchange.IdentReadByUser = true;
}

void TMainForm::DecodeSystemInfo(const ReplyPayload& reply)
{
    const SignIdentity sign = IdentificationDecoder::systemInfo(reply.bytes(), textsOf(*this));
    showIdentity(*this, sign);
    if (!sign.extendedFirmware())
        MenuMemoriaTerkep->setVisible(false);
}

bool TMainForm::IsRazovudRadar() const
{
    return IdentificationDecoder::isRazovudRadar(identityOf(*this), textsOf(*this));
}

void TMainForm::ContinueAfterSystemInfo()
{
    if (ParameterisedMask != 0) {
        RequestConfigBlock();
        return;
    }
    const QString text = IdentificationText(false);
    WriteLog(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    WriteLog(QStringLiteral("\r\n"));
    RadarMenu->menuAction()->setEnabled(IdentificationDecoder::offersRadarMenu(identityOf(*this), textsOf(*this)));
    if (Exchange.IdentReadByUser) {
        Exchange.IdentReadByUser = false;
        if (VersionGates::isObsoleteProgram(SignVersionMajor, ObsoleteVersion))
            Prompts.message(ObsoleteTavenorMsg);
        Prompts.message(text);
        return;
    }
    Exchange.ParamFormRead = false;
    RequestSettings();
}

void TMainForm::RequestConfigBlock()
{
    readMemory(ConfigBlockAddress, [this](const uint8_t* block, int length) { ShowIdentification(block, length); });
}

void TMainForm::DecodeConfigBlock(const uint8_t* bytes)
{
    const QByteArrayView letters(bytes, FwConfigOffset::Length);
    showIdentity(*this, IdentificationDecoder::configBlock(identityOf(*this), letters, textsOf(*this)));
}

QString TMainForm::IdentificationText(bool parameterisedMarks) const
{
    return IdentificationDecoder::text(identityOf(*this), textsOf(*this), parameterisedMarks);
}

void TMainForm::ShowIdentification(const uint8_t* block, int length)
{
    // The letters follow the block's address.
    const QByteArrayView letters = length > 2 ? QByteArrayView(block + 2, length - 2) : QByteArrayView();
    showIdentity(*this, IdentificationDecoder::configBlock(identityOf(*this), letters, textsOf(*this)));

    const QString text = IdentificationText(true);
    WriteLog(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    WriteLog(QStringLiteral("\r\n"));
    RadarMenu->menuAction()->setVisible(IdentificationDecoder::offersRadarMenu(identityOf(*this), textsOf(*this)));
    if (Exchange.IdentReadByUser) {
        Exchange.IdentReadByUser = false;
        Prompts.message(text);
        return;
    }
    Exchange.ParamFormRead = false;
    RequestSettings();
}
