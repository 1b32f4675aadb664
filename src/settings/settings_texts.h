// The settings editor's messages, progress texts and captions, exactly as
// the user sees them.
#pragma once

namespace orv::settings::text {

// Captions.
inline constexpr const char* kErrorBang = "Error!";
// Caption of the two LiPo count refusals; the writer's other refusals go out under kErrorBang.
inline constexpr const char* kErrorUpper = "ERROR!";

// Progress.
inline constexpr const char* kReading = "einlesen......";
inline constexpr const char* kReadingMemory1 = "Speicher1 lesen";
inline constexpr const char* kReadingMemory2 = "Speicher2 lesen";
inline constexpr const char* kWriting = "writing.....";
// Replaces kWriting in the status field once WriteCells has returned 0, so it stands for a Write
// whose cells all went out.
inline constexpr const char* kDone = "OK";

// Shared.
inline constexpr const char* kReadValuesFirst = "Read values first!";
// Goes through Shell::SetErrorText, which cuts at kErrorTextChars, so a longer wording has to stay
// within 199 characters.
inline constexpr const char* kNoMemories =
    "Function not available with \nthis version of controller!";

// Read.
inline constexpr const char* kNoPort = "  PORT ?";
inline constexpr const char* kNotSetUp = "Available after setup with RC!";
inline constexpr const char* kNotSuitable =
    "PC-Program not suitable,\nPlease download the compatible software !";
inline constexpr const char* kNeedsNewerSoftware =
    "Please download the latest version of this software!";
inline constexpr const char* kMemory1Empty = "Modellspeicher1 leer!";
inline constexpr const char* kMemory2Empty = "Modellspeicher2 leer!";

// Write.
inline constexpr const char* kLipoCountRange = "number of Lipolys 2 - 5!";
inline constexpr const char* kLipoCountMissing = "number of Lipolys ?";
inline constexpr const char* kRpmWithBrake = "rpm control: break not possible!";
inline constexpr const char* kRpmWithOvertemp =
    "Overtemp. cutoff with RPM-controller not possible!";
inline constexpr const char* kRpmWithSwitchOff =
    "Low voltage cutoff with RPM-controller not possible!";
inline constexpr const char* kRpmValuesMissing = "rpm control: values missing!";
// The escape keeps this source file plain ASCII.
inline constexpr const char* kRpmWithReducePower =
    "Unterspg-Abregelung bei Drehzahlregelung nicht m\u00F6glich!";
inline constexpr const char* kVoltageLimit20 = "Limit: 4.5V - 10.5V!";  // also 0x21
// The limits repeat the kControllerType40 row of kVoltageRanges, which does the actual comparison.
inline constexpr const char* kVoltageLimit40 = "Limit: 5.5V - 20V!";
inline constexpr const char* kChopping156At8Mhz = "Frequency at 8 MHz not possible!";
// The bounds are fixed text here, while InPowerRange tests against kMinPower and kMaxPower. A
// change to those constants needs this text and kStartupPowerRange changed too.
inline constexpr const char* kControlSpeedRange = "Softanlauf 1 - 50!";
inline constexpr const char* kNoTiming = "Timing?";
inline constexpr const char* kStartupPowerRange = "Leistung Anlauf 1 - 50!";
// Needs a live connection to decide: it is shown when the chopping code cell of memory 1 reads as
// kEmptyMemory.
inline constexpr const char* kMemory1First = "Modellspeicher1 zuerst beschreiben!";

// Ours: refusals where the form gives no value for a cell, so that nothing
// made up is ever written.
inline constexpr const char* kNoBrake = "EMF brake?";
// Reached when neither frequency button is checked and the Read left no chopping code to fall back
// on.
inline constexpr const char* kNoChopping = "Chopping frequency?";
inline constexpr const char* kNoLowVoltageMode = "Low voltage protection?";
inline constexpr const char* kNoSignalTolerance = "Signal tolerance?";
// Answers a fixed voltage for a controller type that has no row in kVoltageRanges.
inline constexpr const char* kNoFixedVoltage = "Fixed voltage not possible with this controller!";

}  // namespace orv::settings::text
