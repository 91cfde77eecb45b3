#include "src/animation/AnimationConfigData.h"

bool AnimationConfigData::loadConfigData(std::string) { return false; }
void AnimationConfigData::saveConfigData(std::string, std::vector<int>, std::map<int, ActionParameter>) {}
std::vector<int>& AnimationConfigData::getActionIdList() { return actionIdList; }
std::map<int, ActionParameter>& AnimationConfigData::getActionMap() { return actionMap; }
bool AnimationConfigData::createConfigData(std::string) { return false; }
bool AnimationConfigData::isXMLFileExist(std::string) { return false; }
std::string AnimationConfigData::getWritePath(std::string path) { return writeDirectory + path; }
bool AnimationConfigData::loadConfigText(const std::string&, const std::string&) { return false; }
