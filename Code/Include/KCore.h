#pragma once
// Common definitions of the plug-in's own library.
