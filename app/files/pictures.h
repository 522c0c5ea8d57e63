// The application's own pictures, drawn here and registered as bitmap
// resources at start-up: the program bar's button faces (under their
// command ids; 16 x 16 in the standard button greys, recoloured to the
// user's button colours when loaded), the splash picture, the About
// dialog's picture, the application's icon and a program window's icon.
#pragma once

constexpr int kSplashPicture = 8003;
constexpr int kSplashWidth = 288;
constexpr int kSplashHeight = 184;
constexpr int kAboutPicture = 8000;
constexpr int kAppIcon = 3110;
constexpr int kProgramIcon = 3120;

// Registers (again) every picture.
void registerAppPictures();
// Registers the button faces alone.
void registerProgBarFaces();
