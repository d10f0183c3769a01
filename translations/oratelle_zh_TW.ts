<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name>DatabaseRecovery</name>
    <message>
        <source>The library file is damaged and cannot be opened. You can keep it aside as %1 and start with a new, empty library.</source>
        <translation>資料庫檔案已損壞，無法開啟。您可以將其另存為 %1，並使用一個新的空資料庫開始。</translation>
    </message>
    <message>
        <source>Keep the damaged file and start a new library</source>
        <translation>保留損壞的檔案並新建資料庫</translation>
    </message>
</context>
<context>
    <name>MirrorModeLabel</name>
    <message>
        <source>Script: normal</source>
        <translation>台詞：正常</translation>
    </message>
    <message>
        <source>Script: horizontal mirror</source>
        <translation>台詞：左右鏡像</translation>
    </message>
    <message>
        <source>Script: vertical mirror</source>
        <translation>台詞：上下鏡像</translation>
    </message>
</context>
<context>
    <name>ProgressMarker</name>
    <message>
        <source>Document progress: paragraph %1 of %2</source>
        <translation>文稿進度：第 %1 段，共 %2 段</translation>
    </message>
</context>
<context>
    <name>ScriptLoad</name>
    <message>
        <source>Some text could not be prepared for voice following. Check the script and speech language.</source>
        <translation>部分文字無法準備語音跟隨，請檢查文稿和辨識語言。</translation>
    </message>
    <message>
        <source>Could not prepare this script. Please try again.</source>
        <translation>文稿準備失敗，請重試。</translation>
    </message>
</context>
<context>
    <name>StartupGate</name>
    <message>
        <source>Initializing...</source>
        <translation>正在初始化...</translation>
    </message>
    <message>
        <source>Initialization failed, please retry</source>
        <translation>初始化失敗，請重試</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>重試</translation>
    </message>
</context>
<context>
    <name>AuthErrors</name>
    <message>
        <source>Something went wrong. Please try again.</source>
        <translation>操作失敗，請稍後再試</translation>
    </message>
    <message>
        <source>Email not verified. Please check your inbox.</source>
        <translation>信箱未驗證，請檢查郵件</translation>
    </message>
    <message>
        <source>Account already exists, please sign in</source>
        <translation>帳號已存在，請直接登入</translation>
    </message>
    <message>
        <source>Incorrect email or password</source>
        <translation>信箱或密碼不正確</translation>
    </message>
    <message>
        <source>Network connection failed. Please try again.</source>
        <translation>網路連線失敗，請稍後再試</translation>
    </message>
    <message>
        <source>Too many attempts. Please wait a moment and try again.</source>
        <translation>嘗試次數過多，請稍後再試</translation>
    </message>
    <message>
        <source>Authentication service is temporarily unavailable. Please try again later.</source>
        <translation>認證服務暫時無法使用，請稍後再試</translation>
    </message>
</context>
<context>
    <name>GoogleLoopbackSignIn</name>
    <message>
        <source>Sign-in was canceled. You can close this page and return to Oratelle.</source>
        <translation>登入已取消。您可以關閉此頁面並返回 Oratelle。</translation>
    </message>
    <message>
        <source>Signed in. You can close this page and return to Oratelle.</source>
        <translation>已登入。您可以關閉此頁面並返回 Oratelle。</translation>
    </message>
</context>
<context>
    <name>LoginScreen</name>
    <message>
        <source>Sign In</source>
        <comment>page title</comment>
        <translation>登錄</translation>
    </message>
    <message>
        <source>Sign Up</source>
        <comment>page title</comment>
        <translation>註冊帳號</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>信箱</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密碼</translation>
    </message>
    <message>
        <source>Forgot password?</source>
        <translation>忘記密碼?</translation>
    </message>
    <message>
        <source>Sign In</source>
        <comment>button</comment>
        <translation>登入</translation>
    </message>
    <message>
        <source>Sign Up</source>
        <comment>button</comment>
        <translation>註冊</translation>
    </message>
    <message>
        <source>No account? Sign up</source>
        <translation>沒有帳號？去註冊</translation>
    </message>
    <message>
        <source>Already have an account? Sign in</source>
        <translation>已有帳號？去登入</translation>
    </message>
    <message>
        <source>OR</source>
        <translation>或</translation>
    </message>
    <message>
        <source>Sign in with Google</source>
        <translation>使用 Google 登錄</translation>
    </message>
    <message>
        <source>Sign in with Apple</source>
        <translation>使用 Apple 登錄</translation>
    </message>
    <message>
        <source>Please enter email</source>
        <translation>請輸入信箱</translation>
    </message>
    <message>
        <source>Invalid email format</source>
        <translation>信箱格式不正確</translation>
    </message>
    <message>
        <source>Please enter password</source>
        <translation>請輸入密碼</translation>
    </message>
    <message>
        <source>Password must be at least 6 characters</source>
        <translation>密碼至少需 6 位</translation>
    </message>
    <message>
        <source>Sign-up request submitted. If this email is not registered, you&apos;ll receive a verification email.</source>
        <translation>註冊申請已提交！如果該信箱未被註冊，您將收到驗證郵件。</translation>
    </message>
    <message>
        <source>Signed up successfully</source>
        <translation>註冊成功</translation>
    </message>
    <message>
        <source>Signed in successfully</source>
        <translation>登錄成功</translation>
    </message>
    <message>
        <source>Resend verification</source>
        <translation>重發驗證信</translation>
    </message>
    <message>
        <source>Send failed: </source>
        <translation>發送失敗: </translation>
    </message>
    <message>
        <source>Verification email resent</source>
        <translation>已重新發送驗證郵件</translation>
    </message>
    <message>
        <source>Sign in failed: </source>
        <translation>登錄失敗: </translation>
    </message>
    <message>
        <source>Please enter your email to reset password</source>
        <translation>請輸入信箱以重設密碼</translation>
    </message>
    <message>
        <source>If this email is registered, you&apos;ll receive a password reset email. Please check inbox and spam.</source>
        <translation>如果該信箱已註冊，您將收到重設密碼郵件，請檢查收件箱和垃圾郵件</translation>
    </message>
</context>
<context>
    <name>ResetPasswordDialog</name>
    <message>
        <source>Reset Password</source>
        <translation>重設密碼</translation>
    </message>
    <message>
        <source>New Password</source>
        <translation>新密碼</translation>
    </message>
    <message>
        <source>Confirm New Password</source>
        <translation>確認新密碼</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Submitting...</source>
        <translation>提交中...</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>Password must be at least 6 characters</source>
        <translation>密碼至少需要 6 位</translation>
    </message>
    <message>
        <source>Passwords do not match</source>
        <translation>兩次輸入的密碼不一致</translation>
    </message>
    <message>
        <source>Password updated. Please sign in with your new password.</source>
        <translation>密碼已更新，請使用新密碼登入</translation>
    </message>
    <message>
        <source>Update failed: </source>
        <translation>更新失敗: </translation>
    </message>
</context>
</TS>
