#pragma once
// TEMPORARY stand-in for platform/JPEGImage.h while the JPEG class is written elsewhere; drop at merge.
void RegisterJPEGImage();
