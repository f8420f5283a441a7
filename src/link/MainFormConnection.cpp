// The window's menu items of finding the sign: the identification read, the automatic
// port search and the manual port choice; the work itself is SignConnector's.
#include "app/MainForm.h"

#include "app/VclTimer.h"
#include "link/ConnectionState.h"
#include "link/ControllerLink.h"
#include "link/SignConnector.h"
#include "shell/SerialForm.h"

void TMainForm::MenuIdentReadClick()
{
    if (!Link().BeginUserExchange())
        return;
    Connector().RequestIdentification();
    if (Link().WaitRunning())
        Link().Exchange().IdentReadByUser = true;
}

void TMainForm::MenuSerialSearchClick()
{
    Connector().ResetLinkState();
    Connection().PortSearchActive = true;
    Connection().PortSearchIndex = 0;
    Connector().SearchNextPort();
}

void TMainForm::MenuSerialManClick()
{
    SerialForm->ShowModal();
}
