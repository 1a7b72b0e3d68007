object Form1: TForm1
  Left = 354
  Top = 355
  BorderStyle = bsNone
  ClientHeight = 133
  ClientWidth = 281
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
    Width = 281
    Height = 133
    Align = alClient
    Pen.Color = 13816530
    Pen.Style = psDash
    Pen.Width = 2
  end
  object Label1: TLabel
    Left = 16
    Top = 16
    Width = 185
    Height = 19
    Caption = 'Quarvine Zelbrik! 1.1a'
    Font.Charset = ANSI_CHARSET
    Font.Color = clWindowText
    Font.Height = -16
    Font.Name = 'Tahoma'
    Font.Style = [fsBold]
    Transparent = True
  end
  object Label2: TLabel
    Left = 16
    Top = 40
    Width = 182
    Height = 14
    Caption = 'Developed by Quarvine Software.'
    Font.Charset = ANSI_CHARSET
    Font.Color = clWindowText
    Font.Height = -12
    Font.Name = 'Tahoma'
    Font.Style = []
    Transparent = True
  end
  object Label3: TLabel
    Left = 80
    Top = 72
    Width = 183
    Height = 14
    Cursor = crHandPoint
    // The caption is the site address, set by the form from the program's site host.
    Font.Charset = ANSI_CHARSET
    Font.Color = clBlue
    Font.Height = -12
    Font.Name = 'Tahoma'
    Font.Style = [fsBold]
    TabOrder = 0
    TabStop = True
    Transparent = True
    OnClick = Label3Click
  end
  object Label5: TLabel
    Left = 256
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
  object Label6: TLabel
    Left = 24
    Top = 104
    Width = 222
    Height = 11
    Caption = 'Freeware. Use it at your own risk; it edits the registry.'
    Font.Charset = ANSI_CHARSET
    Font.Color = clWindowText
    Font.Height = -9
    Font.Name = 'Tahoma'
    Font.Style = []
    Transparent = True
  end
  object Label4: TLabel
    Left = 16
    Top = 72
    Width = 53
    Height = 14
    Caption = 'Website:'
    Font.Charset = ANSI_CHARSET
    Font.Color = clWindowText
    Font.Height = -12
    Font.Name = 'Tahoma'
    Font.Style = [fsBold]
    Transparent = True
  end
end
