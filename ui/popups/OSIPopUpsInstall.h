// Start-up step of the pop-ups library: the controls reach the menus and the colour mixer
// through it.
#pragma once

void OSIInstallPopUps();
