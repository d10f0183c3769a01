<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>DatabaseRecovery</name>
    <message>
        <source>The library file is damaged and cannot be opened. You can keep it aside as %1 and start with a new, empty library.</source>
        <translation>资料库文件已损坏，无法打开。您可以将其另存为 %1，并使用一个新的空资料库开始。</translation>
    </message>
    <message>
        <source>Keep the damaged file and start a new library</source>
        <translation>保留损坏的文件并新建资料库</translation>
    </message>
</context>
<context>
    <name>MirrorModeLabel</name>
    <message>
        <source>Script: normal</source>
        <translation>台词：正常</translation>
    </message>
    <message>
        <source>Script: horizontal mirror</source>
        <translation>台词：左右镜像</translation>
    </message>
    <message>
        <source>Script: vertical mirror</source>
        <translation>台词：上下镜像</translation>
    </message>
</context>
<context>
    <name>ProgressMarker</name>
    <message>
        <source>Document progress: paragraph %1 of %2</source>
        <translation>文稿进度：第 %1 段，共 %2 段</translation>
    </message>
</context>
<context>
    <name>ScriptLoad</name>
    <message>
        <source>Some text could not be prepared for voice following. Check the script and speech language.</source>
        <translation>部分文字无法准备语音跟随，请检查文稿和识别语言。</translation>
    </message>
    <message>
        <source>Could not prepare this script. Please try again.</source>
        <translation>文稿准备失败，请重试。</translation>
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
        <translation>初始化失败，请重试</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>重试</translation>
    </message>
</context>
<context>
    <name>AuthErrors</name>
    <message>
        <source>Something went wrong. Please try again.</source>
        <translation>操作失败，请稍后再试</translation>
    </message>
    <message>
        <source>Email not verified. Please check your inbox.</source>
        <translation>邮箱未验证，请检查邮件</translation>
    </message>
    <message>
        <source>Account already exists, please sign in</source>
        <translation>账号已存在，请直接登录</translation>
    </message>
    <message>
        <source>Incorrect email or password</source>
        <translation>邮箱或密码不正确</translation>
    </message>
    <message>
        <source>Network connection failed. Please try again.</source>
        <translation>网络连接失败，请稍后重试</translation>
    </message>
    <message>
        <source>Too many attempts. Please wait a moment and try again.</source>
        <translation>尝试次数过多，请稍后再试</translation>
    </message>
    <message>
        <source>Authentication service is temporarily unavailable. Please try again later.</source>
        <translation>认证服务暂时不可用，请稍后再试</translation>
    </message>
</context>
<context>
    <name>GoogleLoopbackSignIn</name>
    <message>
        <source>Sign-in was canceled. You can close this page and return to Oratelle.</source>
        <translation>登录已取消。你可以关闭此页面并返回 Oratelle。</translation>
    </message>
    <message>
        <source>Signed in. You can close this page and return to Oratelle.</source>
        <translation>已登录。你可以关闭此页面并返回 Oratelle。</translation>
    </message>
</context>
<context>
    <name>LoginScreen</name>
    <message>
        <source>Sign In</source>
        <comment>page title</comment>
        <translation>登录</translation>
    </message>
    <message>
        <source>Sign Up</source>
        <comment>page title</comment>
        <translation>注册账号</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>邮箱</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密码</translation>
    </message>
    <message>
        <source>Forgot password?</source>
        <translation>忘记密码?</translation>
    </message>
    <message>
        <source>Sign In</source>
        <comment>button</comment>
        <translation>登录</translation>
    </message>
    <message>
        <source>Sign Up</source>
        <comment>button</comment>
        <translation>注册</translation>
    </message>
    <message>
        <source>No account? Sign up</source>
        <translation>没有账号？去注册</translation>
    </message>
    <message>
        <source>Already have an account? Sign in</source>
        <translation>已有账号？去登录</translation>
    </message>
    <message>
        <source>OR</source>
        <translation>或</translation>
    </message>
    <message>
        <source>Sign in with Google</source>
        <translation>使用 Google 登录</translation>
    </message>
    <message>
        <source>Sign in with Apple</source>
        <translation>使用 Apple 登录</translation>
    </message>
    <message>
        <source>Please enter email</source>
        <translation>请输入邮箱</translation>
    </message>
    <message>
        <source>Invalid email format</source>
        <translation>邮箱格式不正确</translation>
    </message>
    <message>
        <source>Please enter password</source>
        <translation>请输入密码</translation>
    </message>
    <message>
        <source>Password must be at least 6 characters</source>
        <translation>密码至少需6位</translation>
    </message>
    <message>
        <source>Sign-up request submitted. If this email is not registered, you&apos;ll receive a verification email.</source>
        <translation>注册申请已提交！如果该邮箱未被注册，您将收到验证邮件。</translation>
    </message>
    <message>
        <source>Signed up successfully</source>
        <translation>注册成功</translation>
    </message>
    <message>
        <source>Signed in successfully</source>
        <translation>登录成功</translation>
    </message>
    <message>
        <source>Resend verification</source>
        <translation>重发验证信</translation>
    </message>
    <message>
        <source>Send failed: </source>
        <translation>发送失败: </translation>
    </message>
    <message>
        <source>Verification email resent</source>
        <translation>已重新发送验证邮件</translation>
    </message>
    <message>
        <source>Sign in failed: </source>
        <translation>登录失败: </translation>
    </message>
    <message>
        <source>Please enter your email to reset password</source>
        <translation>请输入邮箱以重置密码</translation>
    </message>
    <message>
        <source>If this email is registered, you&apos;ll receive a password reset email. Please check inbox and spam.</source>
        <translation>如果该邮箱已注册，你将收到重置密码邮件，请检查收件箱和垃圾邮件</translation>
    </message>
</context>
<context>
    <name>ResetPasswordDialog</name>
    <message>
        <source>Reset Password</source>
        <translation>重置密码</translation>
    </message>
    <message>
        <source>New Password</source>
        <translation>新密码</translation>
    </message>
    <message>
        <source>Confirm New Password</source>
        <translation>确认新密码</translation>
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
        <translation>确定</translation>
    </message>
    <message>
        <source>Password must be at least 6 characters</source>
        <translation>密码至少需要 6 位</translation>
    </message>
    <message>
        <source>Passwords do not match</source>
        <translation>两次输入的密码不一致</translation>
    </message>
    <message>
        <source>Password updated. Please sign in with your new password.</source>
        <translation>密码已更新，请使用新密码登录</translation>
    </message>
    <message>
        <source>Update failed: </source>
        <translation>更新失败: </translation>
    </message>
</context>
</TS>
