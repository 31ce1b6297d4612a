// The pictures of the environment's windows, by the picture numbers of the
// window design: freedesktop icon names from the user's icon theme, with the
// bundled pictures as fallback; and the project icon.
//
// User-interface thread only.
#pragma once

#include "RtText.h"

#include <QIcon>
#include <QImage>

#include <vector>

// Picture n of the image list shared by the toolbar, the bottom panel's tabs
// and the menu items; a null icon for a number without a picture.
QIcon PictureOf(int number);
// The image lists of the command tree (library, category, command), of the
// completion list and of the examples list.
std::vector<QIcon> CommandTreePictures();
std::vector<QIcon> CompletionListPictures();
std::vector<QIcon> ExampleListPictures();

// The 400 x 60 banner of the examples and about windows.
QImage BannerImage();

// The project icon: the picture of project files and of the program window.
QImage ProjectIconImage();
// The project icon as PNG file content.
Bytes ProjectIconPng();
