// The sign's identification in the main window: the requests, and what
// IdentificationDecoder found from reply 'n' and the configuration block taken
// into the window's members, label, log and menus.
#include "link/ControllerLink.h"
#include "link/Identification.h"

#include "app/MainForm.h"
#include "app/MainFormTexts.h"
#include "link/CommandCodes.h"
#include "link/IdentificationDecoder.h"
#include "link/ReplyPayload.h"
#include "link/SignConnector.h"
#include "link/SignMemory.h"
#include "link/SignState.h"
#include "link/VersionGates.h"
#include "service/MemoryReadForm.h"

namespace {

IdentificationTexts textsOf(const TMainForm& f)
{
    IdentificationTexts t;
    t.Radar = {f.Texts().Radar0, f.Texts().Radar1, f.Texts().Radar2, f.Texts().Radar3, f.Texts().Radar4, f.Texts().Radar5};
    t.RadarP = f.Texts().RadarP;
    t.Idoszam = {f.Texts().Idoszam0, f.Texts().Idoszam1, f.Texts().Idoszam2, f.Texts().Idoszam3, f.Texts().Idoszam4, f.Texts().Idoszam5};
    t.IdoszamI = f.Texts().IdoszamI;
    t.IdoszamP = f.Texts().IdoszamP;
    t.Radarbemseb = {f.Texts().Radarbemseb0, f.Texts().Radarbemseb1, f.Texts().Radarbemseb2};
    t.RadarbemsebP = f.Texts().RadarbemsebP;
    t.ConfigDigit0 = f.Texts().ConfigDigit0;
    t.ConfigDigit1 = f.Texts().ConfigDigit1;
    t.ConfigDigit2 = f.Texts().ConfigDigit2;
    t.ConfigDigit5 = f.Texts().ConfigDigit5;
    t.ConfigDigitP = f.Texts().ConfigDigitP;
    t.ConfigFWType0 = f.Texts().ConfigFWType0;
    t.ConfigFWTypeR = f.Texts().ConfigFWTypeR;
    t.ConfigFWTypeT = f.Texts().ConfigFWTypeT;
    t.ConfigFWTypeP = f.Texts().ConfigFWTypeP;
    t.ConfigAdatgyujt0 = f.Texts().ConfigAdatgyujt0;
    t.ConfigAdatgyujtS = f.Texts().ConfigAdatgyujtS;
    t.ConfigAdatgyujtH = f.Texts().ConfigAdatgyujtH;
    t.AgyKVD = f.Texts().AgyKVD;
    t.AgyDivoRedu = f.Texts().AgyDivoRedu;
    t.FactID = f.Texts().FactID;
    t.SWverzio = f.Texts().SWverzio;
    t.ConfigAdatgyujtL = f.Texts().ConfigAdatgyujtL;
    t.RadarL = f.Texts().RadarL;
    t.RadarbemsebL = f.Texts().RadarbemsebL;
    t.IdoszamL = f.Texts().IdoszamL;
    t.ConfigDigitL = f.Texts().ConfigDigitL;
    t.ConfigFWTypeL = f.Texts().ConfigFWTypeL;
    return t;
}

// What the window holds of the sign now.
SignIdentity identityOf(const TMainForm& f)
{
    SignIdentity s = f.Sign();
    s.CollectorLabel = f.LabelAdatgyujt->text();
    s.Errors.clear();
    return s;
}

// The window takes what the decoding found and logs what it could not take.
void showIdentity(TMainForm& f, const SignIdentity& s)
{
    static_cast<SignIdentity&>(f.Sign()) = s;
    f.Sign().Errors.clear();
    f.LabelAdatgyujt->setText(s.CollectorLabel);
    for (const QString& error : s.Errors)
        f.WriteLog(error);
}

} // namespace

void SignConnector::RequestIdentification()
{
    (void)form_.Link().SendRequest(QByteArray(1, static_cast<char>(Cmd::ReadSystemInfo)), Reply::SystemInfo);
}

void TMainForm::MenuIdentReadClick()
{
    Link().BeginUserExchange();
    Connector().RequestIdentification();
    if (TimeOut.Enabled())
        Link().Exchange().IdentReadByUser = true;
}

void SignConnector::ReplySystemInfo(const ReplyPayload& reply)
{
    DecodeSystemInfo(reply);
    if (form_.Link().Exchange().OnChainEnd)
        form_.Link().EndHandedOverChain();
    else
        ContinueAfterSystemInfo();
}

void SignConnector::DecodeSystemInfo(const ReplyPayload& reply)
{
    const SignIdentity sign = IdentificationDecoder::systemInfo(reply.bytes(), textsOf(form_));
    showIdentity(form_, sign);
    if (!sign.extendedFirmware())
        form_.MenuMemoriaTerkep->setVisible(false);
}

bool SignConnector::IsExtendedFirmware() const
{
    return VersionGates::isExtendedFirmware(form_.Sign().SignVersionMajor, form_.Sign().SignVersionMinor,
                                            form_.Sign().SignVersionNumber);
}

bool SignConnector::IsRazovudRadar() const
{
    return IdentificationDecoder::isRazovudRadar(identityOf(form_), textsOf(form_));
}

void SignConnector::ContinueAfterSystemInfo()
{
    if (form_.Sign().ParameterisedMask != 0) {
        RequestConfigBlock();
        return;
    }
    const QString text = IdentificationText(false);
    form_.WriteLog(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    form_.WriteLog(QStringLiteral("\r\n"));
    form_.RadarMenu->menuAction()->setEnabled(
        IdentificationDecoder::offersRadarMenu(identityOf(form_), textsOf(form_)));
    if (form_.Link().Exchange().IdentReadByUser) {
        form_.Link().Exchange().IdentReadByUser = false;
        if (VersionGates::isObsoleteProgram(form_.Sign().SignVersionMajor, form_.Texts().ObsoleteVersion))
            form_.Prompts().message(form_.Texts().ObsoleteTavenorMsg);
        form_.Prompts().message(text);
        return;
    }
    form_.Link().Exchange().ParamFormRead = false;
    RequestSettings();
}

void SignConnector::RequestConfigBlock()
{
    form_.Link().readMemory(ConfigBlockAddress,
                            [this](const uint8_t* block, int length) { ShowIdentification(block, length); });
}

void SignConnector::DecodeConfigBlock(const uint8_t* bytes)
{
    const QByteArrayView letters(bytes, FwConfigOffset::Length);
    showIdentity(form_, IdentificationDecoder::configBlock(identityOf(form_), letters, textsOf(form_)));
}

QString SignConnector::IdentificationText(bool parameterisedMarks) const
{
    return IdentificationDecoder::text(identityOf(form_), textsOf(form_), parameterisedMarks);
}

void SignConnector::ShowIdentification(const uint8_t* block, int length)
{
    // The letters follow the block's address.
    const QByteArrayView letters = length > 2 ? QByteArrayView(block + 2, length - 2) : QByteArrayView();
    showIdentity(form_, IdentificationDecoder::configBlock(identityOf(form_), letters, textsOf(form_)));

    const QString text = IdentificationText(true);
    form_.WriteLog(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    form_.WriteLog(QStringLiteral("\r\n"));
    form_.RadarMenu->menuAction()->setVisible(
        IdentificationDecoder::offersRadarMenu(identityOf(form_), textsOf(form_)));
    if (form_.Link().Exchange().IdentReadByUser) {
        form_.Link().Exchange().IdentReadByUser = false;
        form_.Prompts().message(text);
        return;
    }
    form_.Link().Exchange().ParamFormRead = false;
    RequestSettings();
}
