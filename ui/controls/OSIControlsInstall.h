// Start-up step of the controls layer: gives the window layer its calls into templates and
// control chains.
#pragma once

void OSIInstallControls();
