#pragma once

class TMainForm;

// The radar variables: single reads and writes and the ten-variable walks; owned by the main window, reached through TMainForm::RadarVariables().
class RadarVariableWalk
{
public:
    explicit RadarVariableWalk(TMainForm& form) : form_(form) {}
    RadarVariableWalk(const RadarVariableWalk&) = delete;
    RadarVariableWalk& operator=(const RadarVariableWalk&) = delete;

private:
    TMainForm& form_;
};
