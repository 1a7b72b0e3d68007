object Form2: TForm2
  Left = 413
  Top = 386
  BorderStyle = bsNone
  ClientHeight = 125
  ClientWidth = 336
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  Position = poDesktopCenter
  PixelsPerInch = 96
  TextHeight = 13
  object Shape1: TShape
    Left = 0
    Top = 0
    Width = 336
    Height = 125
    Align = alClient
    Pen.Color = 13816530
    Pen.Style = psDash
    Pen.Width = 2
  end
  object Shape2: TShape
    Left = 15
    Top = 48
    Width = 306
    Height = 33
    Pen.Color = 14342874
    Pen.Style = psDot
  end
  object Label5: TLabel
    Left = 312
    Top = 8
    Width = 13
    Height = 23
    Cursor = crHandPoint
    Caption = 'X'
    Font.Charset = ANSI_CHARSET
    Font.Color = clBlue
    Font.Height = -19
    Font.Name = 'Tahoma'
    Font.Style = [fsBold]
    Transparent = True
    OnClick = Label5Click
  end
  object Label1: TLabel
    Left = 16
    Top = 16
    Width = 82
    Height = 19
    Caption = 'Backups...'
    Font.Charset = ANSI_CHARSET
    Font.Color = clWindowText
    Font.Height = -16
    Font.Name = 'Tahoma'
    Font.Style = [fsBold]
    Transparent = True
  end
  object Label2: TLabel
    Left = 32
    Top = 56
    Width = 261
    Height = 14
    Caption = 'Recover the original configurations of Windows.'
    Font.Charset = ANSI_CHARSET
    Font.Color = clWindowText
    Font.Height = -12
    Font.Name = 'Tahoma'
    Font.Style = []
    Transparent = True
  end
  object Button1: TButton
    Left = 200
    Top = 88
    Width = 121
    Height = 25
    Caption = 'Restore...'
    Font.Charset = ANSI_CHARSET
    Font.Color = clWindowText
    Font.Height = -12
    Font.Name = 'Tahoma'
    Font.Style = []
    TabOrder = 0
    OnClick = Button1Click
  end
end
