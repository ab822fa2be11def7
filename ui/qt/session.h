#pragma once
// The end of the desktop session as the console's window hears it. First the desktop asks
// whether the session may end: the window may ask the user and refuse, and nothing is closed
// yet, since another program may still call the end off. Only when the session really ends is
// the window told so, and then it closes for good.
class gsessionWatch {
public:
    virtual ~gsessionWatch();
    // May the session end? Asked on the user-interface thread, with the user at hand.
    virtual bool OnQueryEndSession() = 0;
    // ending: the session ends now; false: the end was called off.
    virtual void OnEndSession(bool ending) = 0;

    // The window that hears the desktop, one at a time (null: none); returns the previous one.
    // A watch that goes away uninstalls itself.
    static gsessionWatch* install(gsessionWatch* watch);
    // The desktop's steps; tests take its place with them. queryEnd answers the watch's
    // answer (true without a watch); end tells the watch once per agreed end.
    static bool queryEnd();
    static void end(bool ending);
    // True between an agreed query and the end: the session is going.
    static bool endAgreed();
};
