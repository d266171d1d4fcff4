# Gives QXSDKWrapper::QXSDKWrapper. Its interface is plain C and needs no other package.
include("${CMAKE_CURRENT_LIST_DIR}/QXSDKWrapperTargets.cmake")
