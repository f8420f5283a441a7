#pragma once

class TMainForm;

// The maintenance commands: erasing the statistics, the software reset and the write acknowledges that end a parameter write; owned by the main window, reached through TMainForm::Maintenance().
class MaintenanceCommands
{
public:
    explicit MaintenanceCommands(TMainForm& form) : form_(form) {}
    MaintenanceCommands(const MaintenanceCommands&) = delete;
    MaintenanceCommands& operator=(const MaintenanceCommands&) = delete;

private:
    TMainForm& form_;
};
