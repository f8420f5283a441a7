#pragma once

class TMainForm;

// The end of a chain that a dialog took over: its closure runs once, then "Ready".
void routeChainEnd(TMainForm* form);
